#pragma once
#include <QAbstractFileIconProvider>
#include <QString>

class QFileDialog;
class QPrintDialog;
class QWidget;

namespace common {

// Icons and type names of files from their kind and name only: a folder, a
// drive, a file of suffix "pdf". It never opens a file. Qt's own providers
// guess the type of a file without a known suffix by reading its first bytes,
// and closing that handle drops the process's POSIX locks on the file, an
// open SQLite database among them.
class TypeOnlyIconProvider final : public QAbstractFileIconProvider {
public:
    QIcon icon(IconType type) const override;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;

    // The one instance every file dialog of the program uses.
    static TypeOnlyIconProvider* instance();
};

// A save dialog of the program: Qt's own (never the platform's, which may
// read files to show them), listing folders and only the files `filter`
// names ("Documents PDF (*.pdf)"), with TypeOnlyIconProvider. `folder` is
// where it starts (the home folder when empty); `defaultSuffix` ("pdf") is
// added to a name typed without one. The caller owns the dialog.
QFileDialog* makeSaveFileDialog(QWidget* parent, const QString& title, const QString& filter,
                                const QString& defaultSuffix, const QString& folder = {});

// Makes Qt's print dialog as safe: its file-name completer lists folders
// through a file-system model, which gets TypeOnlyIconProvider (before any
// event is processed, so no file is read), and its "print to file" choice,
// whose browse button opens Qt's default file dialog, is left out ("Exporter
// en PDF" of the preview writes PDF files).
void makePrintDialogSafe(QPrintDialog& dialog);

} // namespace common
