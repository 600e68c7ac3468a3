/*
 * Turns exceptions into a French message and reports it through the dialog seam. runGuarded and
 * Application::notify catch everything and pass it to handleCurrentException, which must run
 * inside a catch because it reads the current exception.
 */
#include "common/ErrorHandler.h"
#include "common/Dialogs.h"
#include "common/Errors.h"

namespace common {

QString messageOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Error& e) {
        return e.message();
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Mémoire insuffisante");
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Erreur inconnue");
    }
}

void handleCurrentException()
{
    dialogs().showError(messageOf(std::current_exception()));
}

void runGuarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (...) {
        handleCurrentException();
    }
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        handleCurrentException();
        return false;
    }
}

} // namespace common
