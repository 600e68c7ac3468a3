#pragma once
#include <QString>

class QDialog;
class QFont;
class QPrinter;

namespace common {

// The one seam through which every modal interaction passes: message and
// question boxes, the general error handler's box, the font and print
// dialogs, and any form or dialog shown modally (column chooser, parameters
// window, preview...). The program uses the real implementation; tests
// install a scripted one that answers and records, so no test ever blocks.
class DialogSeam {
public:
    virtual ~DialogSeam() = default;
    // A simple message box with an OK button.
    virtual void showMessage(const QString& text) = 0;
    // The general error handler's box.
    virtual void showError(const QString& text) = 0;
    // A confirmation with Yes and No; true for Yes.
    virtual bool confirm(const QString& text) = 0;
    // The font dialog started on `font`; on true `font` holds the choice.
    virtual bool chooseFont(QFont& font) = 0;
    // The print dialog; on true `printer` is set up for the chosen printer.
    virtual bool choosePrinter(QPrinter& printer) = 0;
    // Runs a dialog or form modally and returns its result code.
    virtual int execModal(QDialog& dialog) = 0;
    // A save dialog (see makeSaveFileDialog in common/FileDialog.h: it never
    // reads the files it lists); the chosen path, empty when cancelled. A
    // seam that does not answer it cancels.
    virtual QString chooseSaveFile(const QString& title, const QString& filter, const QString& defaultSuffix);

    // Asks for a password with `question`, the typed text hidden; true with
    // `password` set, false when cancelled. A seam that cannot ask cancels.
    virtual bool askPassword(const QString& question, QString& password);
};

// The seam in force. Never null.
DialogSeam& dialogs();

// Installs `seam` (not owned); nullptr puts the real dialogs back.
void setDialogs(DialogSeam* seam);

} // namespace common
