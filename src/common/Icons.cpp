#include "common/Icons.h"

#include <QFile>
#include <QHash>

namespace common {

QIcon icon(const QString& name)
{
    // The SVG engine parses the file when an icon is made; windows built
    // again and again (one per catalogue operation) share one parse.
    static QHash<QString, QIcon> cache;
    auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return *it;
    const QString path = QStringLiteral(":/icons/%1.svg").arg(name);
    const QIcon made = QFile::exists(path) ? QIcon(path) : QIcon();
    cache.insert(name, made);
    return made;
}

} // namespace common
