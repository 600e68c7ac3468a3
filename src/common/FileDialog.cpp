#include "common/FileDialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QRegularExpression>
#include <QFileSystemModel>
#include <QPrintDialog>
#include <QStyle>

namespace common {

QIcon TypeOnlyIconProvider::icon(IconType type) const
{
    QStyle* style = QApplication::style();
    if (!style)
        return {};
    switch (type) {
    case Computer:
        return style->standardIcon(QStyle::SP_ComputerIcon);
    case Desktop:
        return style->standardIcon(QStyle::SP_DesktopIcon);
    case Trashcan:
        return style->standardIcon(QStyle::SP_TrashIcon);
    case Network:
        return style->standardIcon(QStyle::SP_DriveNetIcon);
    case Drive:
        return style->standardIcon(QStyle::SP_DriveHDIcon);
    case Folder:
        return style->standardIcon(QStyle::SP_DirIcon);
    case File:
        break;
    }
    return style->standardIcon(QStyle::SP_FileIcon);
}

QIcon TypeOnlyIconProvider::icon(const QFileInfo& info) const
{
    // isDir() and isRoot() only ask the file system about the entry (stat),
    // they do not open it.
    if (info.isRoot())
        return icon(Drive);
    if (info.isDir())
        return icon(Folder);
    return icon(File);
}

QString TypeOnlyIconProvider::type(const QFileInfo& info) const
{
    if (info.isRoot())
        return QStringLiteral("Lecteur");
    if (info.isDir())
        return QStringLiteral("Dossier");
    const QString suffix = info.suffix();
    if (suffix.isEmpty())
        return QStringLiteral("Fichier");
    return QStringLiteral("Fichier ") + suffix.toUpper();
}

TypeOnlyIconProvider* TypeOnlyIconProvider::instance()
{
    static TypeOnlyIconProvider provider;
    return &provider;
}

QFileDialog* makeSaveFileDialog(QWidget* parent, const QString& title, const QString& filter,
                                const QString& defaultSuffix, const QString& folder)
{
    // Built on the root folder first, so that the folder the user sees is
    // listed only once our icon provider is in place.
    auto* dialog = new QFileDialog(parent, title, QDir::rootPath(), filter);
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setOption(QFileDialog::DontUseCustomDirectoryIcons, true);
    dialog->setIconProvider(TypeOnlyIconProvider::instance());
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(defaultSuffix);
    // A name typed without a suffix takes the one of the type chosen in the
    // list ("rapport" with "Fichiers CSV (*.csv)" is rapport.csv), not the
    // first type's.
    QObject::connect(dialog, &QFileDialog::filterSelected, dialog, [dialog](const QString& chosen) {
        static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
        const QRegularExpressionMatch match = pattern.match(chosen);
        if (match.hasMatch())
            dialog->setDefaultSuffix(match.captured(1));
    });
    // Files the filter does not name are hidden, not shown greyed.
    if (auto* model = dialog->findChild<QFileSystemModel*>())
        model->setNameFilterDisables(false);
    dialog->setLabelText(QFileDialog::LookIn, QStringLiteral("Dossier :"));
    dialog->setLabelText(QFileDialog::FileName, QStringLiteral("Nom du fichier :"));
    dialog->setLabelText(QFileDialog::FileType, QStringLiteral("Type :"));
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Enregistrer"));
    dialog->setLabelText(QFileDialog::Reject, QStringLiteral("Annuler"));
    dialog->setDirectory(folder.isEmpty() ? QDir::homePath() : folder);
    return dialog;
}

void makePrintDialogSafe(QPrintDialog& dialog)
{
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    for (QFileSystemModel* model : dialog.findChildren<QFileSystemModel*>())
        model->setIconProvider(TypeOnlyIconProvider::instance());
}

} // namespace common
