#pragma once
#include <QString>
#include <functional>

namespace db {
struct ConnectionSettings;
}

namespace data {

// The login password is never part of the program: it comes from a file of
// the user's own, which only its owner may read, or is typed at connection
// and kept in memory only.

// Where the current user keeps the password: <config>/Tabulon/motdepasse,
// that is ~/.config/Tabulon/motdepasse on Linux (XDG_CONFIG_HOME when set).
QString passwordFilePath();
// Tests point the look-up at a file of their own; empty puts the default back.
void setPasswordFilePath(const QString& path);

// Whether a connection with these settings needs a password from us: a
// server login (SQL Server or PostgreSQL) with a user name and no password
// given. SQLite, an empty user (integrated login, PostgreSQL peer) and
// PostgreSQL when its own password file (~/.pgpass, or PGPASSFILE) exists
// need none.
bool needsPassword(const db::ConnectionSettings& settings);

struct PasswordFile {
    enum class State {
        Read,      // `password` holds the file's first line
        Missing,   // no such file: the password must come from elsewhere
        Refused,   // the file exists but may not be used; `message` says why, in French
    };
    State state = State::Missing;
    QString password;
    QString message;
};

// Reads the password file at `path`. A file that its group or others may
// read or write is refused, as libpq refuses a loose password file; so is
// an empty or unreadable one. Only the first line counts, without its end.
PasswordFile readPasswordFile(const QString& path);

// Asks for the password of `user`: `question` is the French text to show.
// Returns false when the user cancels; `password` then means nothing.
using PasswordPrompt = std::function<bool(const QString& question, QString& password)>;

// The French text that asks for the password of `user` on `server`.
QString passwordQuestion(const QString& user, const QString& server);
// The French message given when no password could be found nor asked.
QString noPasswordMessage(const QString& user);
// The French message when the user cancelled the password prompt.
QString passwordCancelledMessage();

} // namespace data
