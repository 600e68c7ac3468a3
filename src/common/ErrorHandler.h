#pragma once
#include <QApplication>
#include <QString>
#include <exception>
#include <functional>

namespace common {

// The message a failure shows: the French text of our own errors (database
// errors included), what() of other standard exceptions.
QString messageOf(const std::exception_ptr& error);

// The general error handler: shows the message of the exception being
// handled through the dialog seam; the program goes on. Call from a catch.
void handleCurrentException();

// Runs `handler` and hands anything it throws to the general error handler.
// Every signal a window connects to one of its handlers goes through this,
// so no exception ever unwinds through Qt's own frames.
void runGuarded(const std::function<void()>& handler);

// The application object: events whose handlers throw despite the guard are
// caught here and reported by the general error handler.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace common
