#pragma once
// A dialog seam for tests: records every message and answers from scripts,
// so a test never blocks on a modal box. Install it in init(), remove it in
// cleanup() (the destructor puts the real dialogs back).
#include "common/Dialogs.h"

#include <QDialog>
#include <QFont>
#include <QStringList>
#include <functional>

class ScriptedDialogs : public common::DialogSeam {
public:
    ScriptedDialogs() { common::setDialogs(this); }
    ~ScriptedDialogs() override { common::setDialogs(nullptr); }

    QStringList messages;   // showMessage texts, in order
    QStringList errors;     // general error handler texts, in order
    QStringList questions;  // confirm texts, in order

    bool confirmAnswer = true;
    // Font dialog: called with the starting font; return false to cancel.
    std::function<bool(QFont&)> onFont = [](QFont&) { return false; };
    int fontDialogRuns = 0;
    // Print dialog: return false to cancel.
    std::function<bool(QPrinter&)> onPrinter = [](QPrinter&) { return false; };
    int printDialogRuns = 0;
    // Modal dialogs: called with the dialog, returns its result code. The
    // default closes it at once as rejected.
    std::function<int(QDialog&)> onModal = [](QDialog&) { return int(QDialog::Rejected); };
    QStringList modalTitles; // windowTitle() of each dialog run modally
    // Save dialogs: the answer (empty: cancelled) and the titles asked.
    QString saveFileAnswer;
    QStringList saveFileTitles;
    // Password prompt: called with the question; return false to cancel.
    std::function<bool(QString&)> onPassword = [](QString&) { return false; };
    QStringList passwordQuestions; // questions of the password prompts, in order

    void showMessage(const QString& text) override { messages << text; }
    void showError(const QString& text) override { errors << text; }
    bool confirm(const QString& text) override
    {
        questions << text;
        return confirmAnswer;
    }
    bool chooseFont(QFont& font) override
    {
        ++fontDialogRuns;
        return onFont(font);
    }
    bool choosePrinter(QPrinter& printer) override
    {
        ++printDialogRuns;
        return onPrinter(printer);
    }
    int execModal(QDialog& dialog) override
    {
        modalTitles << dialog.windowTitle();
        return onModal(dialog);
    }
    QString chooseSaveFile(const QString& title, const QString&, const QString&) override
    {
        saveFileTitles << title;
        return saveFileAnswer;
    }
    bool askPassword(const QString& question, QString& password) override
    {
        passwordQuestions << question;
        return onPassword(password);
    }
};
