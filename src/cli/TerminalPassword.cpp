/*
 * Reads a password from the terminal without echo. readPasswordFromTerminal prints the question to
 * standard error and holds an EchoOff only for the reading loop, so the terminal is restored
 * before the closing newline is written. EchoOff puts back the saved settings only when it managed
 * to change them.
 */
#include "cli/TerminalPassword.h"

#include <cstdio>
#include <string>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

namespace cli {

namespace {

// Turns the terminal's echo off for its lifetime.
class EchoOff {
public:
    EchoOff()
    {
#ifdef _WIN32
        m_handle = GetStdHandle(STD_INPUT_HANDLE);
        if (GetConsoleMode(m_handle, &m_mode))
            m_changed = SetConsoleMode(m_handle, m_mode & ~DWORD(ENABLE_ECHO_INPUT)) != 0;
#else
        if (tcgetattr(STDIN_FILENO, &m_saved) == 0) {
            termios quiet = m_saved;
            quiet.c_lflag &= ~tcflag_t(ECHO);
            // TCSAFLUSH discards input typed before the change, so keys pressed ahead of the
            // prompt are not taken as the password.
            m_changed = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
        }
#endif
    }
    ~EchoOff()
    {
        if (!m_changed)
            return;
#ifdef _WIN32
        SetConsoleMode(m_handle, m_mode);
#else
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_saved);
#endif
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    bool m_changed = false;
#ifdef _WIN32
    HANDLE m_handle = nullptr;
    DWORD m_mode = 0;
#else
    termios m_saved{};
#endif
};

} // namespace

bool stdinIsTerminal()
{
#ifdef _WIN32
    return _isatty(_fileno(stdin)) != 0;
#else
    return isatty(STDIN_FILENO) != 0;
#endif
}

bool readPasswordFromTerminal(const QString& question, QString& password)
{
    std::fputs(question.toUtf8().constData(), stderr);
    std::fputc(' ', stderr);
    std::fflush(stderr);
    std::string line;
    bool ended = false;
    {
        EchoOff quiet;
        for (;;) {
            const int c = std::fgetc(stdin);
            if (c == EOF) {
                // End of input with nothing read means cancelled; a partial line cut by end of
                // input is still returned.
                ended = line.empty();
                break;
            }
            if (c == '\n')
                break;
            // Dropping the carriage return keeps a CRLF ending out of the password.
            if (c != '\r')
                line.push_back(char(c));
        }
    }
    std::fputc('\n', stderr);   // the user's Enter was not echoed
    if (ended)
        return false;
    password = QString::fromStdString(line);
    return true;
}

} // namespace cli
