#include "common/ProtectedFiles.h"

#include "common/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMutex>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace common {

namespace {

struct Entry {
    QString path;           // canonical
    QStringList suffixes;
};

QMutex g_mutex;
QList<Entry>& entries()
{
    static QList<Entry> all;
    return all;
}

// The canonical form of a file that may not exist yet: the canonical folder
// and the file's own name. Only stat-like calls, never an open of the file.
QString canonical(const QString& path)
{
    const QFileInfo info(path);
    const QString existing = info.canonicalFilePath();
    if (!existing.isEmpty())
        return existing;
    const QString folder = info.absoluteDir().canonicalPath();
    if (folder.isEmpty())
        return QDir::cleanPath(info.absoluteFilePath());
    return QDir(folder).filePath(info.fileName());
}

// True when both names are the same file on disk (a hard link to it has
// another canonical path). stat() only, never an open.
bool sameFile(const QString& a, const QString& b)
{
#ifdef Q_OS_UNIX
    struct stat sa {}, sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
#else
    Q_UNUSED(a) Q_UNUSED(b)
    return false;
#endif
}

} // namespace

void protectFile(const QString& path, const QStringList& suffixes)
{
    if (path.isEmpty())
        return;
    QMutexLocker lock(&g_mutex);
    entries().append({canonical(path), suffixes});
}

void releaseFile(const QString& path)
{
    const QString key = canonical(path);
    QMutexLocker lock(&g_mutex);
    auto& all = entries();
    for (qsizetype i = 0; i < all.size(); ++i)
        if (all[i].path == key) {
            all.removeAt(i);
            return;
        }
}

bool isProtectedFile(const QString& target)
{
    if (target.isEmpty())
        return false;
    const QString key = canonical(target);
    QMutexLocker lock(&g_mutex);
    const bool exists = QFileInfo::exists(key);
    for (const Entry& e : entries()) {
        if (key == e.path || (exists && sameFile(key, e.path)))
            return true;
        for (const QString& suffix : e.suffixes)
            if (key == e.path + suffix || (exists && sameFile(key, e.path + suffix)))
                return true;
    }
    return false;
}

void refuseProtectedFile(const QString& target)
{
    if (isProtectedFile(target))
        throw Error(QStringLiteral("Impossible d'écrire dans le fichier %1 : c'est la base de données ouverte ou "
                                   "l'un de ses journaux, qui seraient détruits. Choisissez un autre nom de fichier.")
                        .arg(QDir::toNativeSeparators(target)));
}

} // namespace common
