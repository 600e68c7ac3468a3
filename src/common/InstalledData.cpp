/*
 * Finds the read-only data folder from the program's folder and resolves data paths against it,
 * falling back to the path given.
 */
#include "common/InstalledData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace common {

QString installedDataFolder(const QString& programFolder)
{
    if (programFolder.isEmpty())
        return {};
    // cleanPath resolves the "..", so "/usr/bin" gives "/usr/share/tabulon".
    const QString folder = QDir::cleanPath(programFolder + QStringLiteral("/../share/tabulon"));
    return QFileInfo(folder).isDir() ? folder : QString();
}

QString installedDataFolder()
{
    // Without an application object there is no program folder to ask.
    if (!QCoreApplication::instance())
        return {};
    return installedDataFolder(QCoreApplication::applicationDirPath());
}

QString installedDataPath(const QString& relative)
{
    const QString folder = installedDataFolder();
    if (folder.isEmpty())
        return relative;
    const QString path = folder + u'/' + relative;
    // A file missing from the installed folder also falls back to `relative`.
    return QFileInfo::exists(path) ? path : relative;
}

} // namespace common
