/*
 * Routes every modal interaction through one replaceable object. dialogs() returns the seam
 * installed with setDialogs, or else a single RealDialogs that shows Qt boxes and dialogs parented
 * to the active window. The base seam returns an empty path for a save question and false for a
 * password, so a seam overriding neither behaves as cancelled. setDialogs does not take ownership:
 * the installed object must outlive its use or be removed with nullptr.
 */
#include "common/Dialogs.h"

#include "common/FileDialog.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QPrintDialog>
#include <QPrinter>
#include <memory>

namespace common {

namespace {

// Null when no window of the application is active; the dialog is then top-level.
QWidget* activeParent() { return QApplication::activeWindow(); }

class RealDialogs final : public DialogSeam {
public:
    void showMessage(const QString& text) override
    {
        QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text,
                        QMessageBox::Ok, activeParent());
        box.exec();
    }
    void showError(const QString& text) override
    {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Erreur"), text, QMessageBox::Ok,
                        activeParent());
        box.exec();
    }
    bool confirm(const QString& text) override
    {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Confirmation"), text,
                        QMessageBox::Yes | QMessageBox::No, activeParent());
        // The buttons are relabelled so the question reads in French.
        box.button(QMessageBox::Yes)->setText(QStringLiteral("&Oui"));
        box.button(QMessageBox::No)->setText(QStringLiteral("&Non"));
        return box.exec() == QMessageBox::Yes;
    }
    bool chooseFont(QFont& font) override
    {
        bool ok = false;
        // The caller's font changes only on OK; on cancel it keeps its value.
        const QFont chosen = QFontDialog::getFont(&ok, font, activeParent(), QStringLiteral("Police"));
        if (ok)
            font = chosen;
        return ok;
    }
    bool choosePrinter(QPrinter& printer) override
    {
        QPrintDialog dialog(&printer, activeParent());
        makePrintDialogSafe(dialog);
        dialog.setWindowTitle(QStringLiteral("Imprimer"));
        return dialog.exec() == QDialog::Accepted;
    }
    int execModal(QDialog& dialog) override { return dialog.exec(); }
    QString chooseSaveFile(const QString& title, const QString& filter, const QString& defaultSuffix) override
    {
        std::unique_ptr<QFileDialog> dialog(makeSaveFileDialog(activeParent(), title, filter, defaultSuffix));
        // Cancelling, or accepting with no file selected, both give the empty path that callers
        // read as cancelled.
        if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
            return {};
        return dialog->selectedFiles().constFirst();
    }
    bool askPassword(const QString& question, QString& password) override;
};

bool RealDialogs::askPassword(const QString& question, QString& password)
{
    QInputDialog dialog(activeParent());
    dialog.setWindowTitle(QStringLiteral("Mot de passe"));
    dialog.setLabelText(question);
    dialog.setTextEchoMode(QLineEdit::Password);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Annuler"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    password = dialog.textValue();
    return true;
}

RealDialogs& realDialogs()
{
    // Built on first call and kept for the rest of the process.
    static RealDialogs real;
    return real;
}

DialogSeam* g_seam = nullptr;

} // namespace

QString DialogSeam::chooseSaveFile(const QString&, const QString&, const QString&)
{
    return {};
}
bool DialogSeam::askPassword(const QString&, QString&) { return false; }

DialogSeam& dialogs() { return g_seam ? *g_seam : realDialogs(); }

void setDialogs(DialogSeam* seam) { g_seam = seam; }

} // namespace common
