/*
 * Registers the font files found in a fixed folder with Qt's application font database, then maps
 * Segoe UI to Tahoma. The mapping check runs after registration, so a Tahoma added from the folder
 * counts as installed.
 */
#include "common/Fonts.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>

namespace common {

namespace {

// Where Debian's fonts-wine keeps its metric-compatible faces.
const char* const kFontFolder = "/usr/share/wine/fonts";
const char* const kFontFiles[] = {"tahoma.ttf", "tahomabd.ttf", "ms_sans_serif.ttf"};

bool installed(const QString& family)
{
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

} // namespace

QStringList installDesignFonts()
{
    QStringList added;
    for (const char* file : kFontFiles) {
        const QString path = QDir(QString::fromLatin1(kFontFolder)).filePath(QString::fromLatin1(file));
        if (!QFile::exists(path))
            continue;
        // A file Qt cannot load gives the failure id, whose family list is empty, so it adds
        // nothing.
        const int id = QFontDatabase::addApplicationFont(path);
        for (const QString& family : QFontDatabase::applicationFontFamilies(id))
            if (!added.contains(family))
                added << family;
    }
    // The substitution is made only when Segoe UI itself is absent.
    if (!installed(QStringLiteral("Segoe UI")) && installed(QStringLiteral("Tahoma")))
        QFont::insertSubstitution(QStringLiteral("Segoe UI"), QStringLiteral("Tahoma"));
    return added;
}

} // namespace common
