#include "app/PlacementStore.h"
#include "common/AppCode.h"
#include "common/Errors.h"
#include "common/Rounding.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QWidget>
#include <optional>

#ifdef Q_OS_WIN
#include <QSettings>
#endif

namespace app {

namespace {

std::optional<PlacementStoreLocation> g_location;

QStringList keyLevels()
{
    return {QStringLiteral("Software"), QStringLiteral("Brovalinthe"), common::ApplicationCode(),
            placementStoreLocation().programFileName};
}

#ifdef Q_OS_WIN

QString nativeKey() { return QStringLiteral("HKEY_CURRENT_USER\\") + placementKeyPath(); }

#else

// One value of a section file: its name as stored and its line.
struct StoredValue {
    QString name;
    QString line;
};

QString keyFolder() { return placementStoreLocation().root + u'/' + keyLevels().join(u'/'); }

QString valuesFile(const QString& section) { return keyFolder() + u'/' + section + QStringLiteral("/values.reg"); }

void makeFolder(const QString& path)
{
    if (!QDir().mkpath(path))
        throw common::Error(QStringLiteral("Impossible de créer la clé « %1 ».").arg(path));
}

QString quoted(const QString& text)
{
    QString out = text;
    out.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return u'"' + out + u'"';
}

// Reads a quoted text starting at `pos` (on the opening quote); returns the
// text and moves `pos` past the closing quote. Unclosed: std::nullopt.
std::optional<QString> readQuoted(const QString& line, int& pos)
{
    if (pos >= line.size() || line[pos] != u'"')
        return std::nullopt;
    QString out;
    for (int i = pos + 1; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u'\\' && i + 1 < line.size()) {
            out += line[++i];
        } else if (c == u'"') {
            pos = i + 1;
            return out;
        } else {
            out += c;
        }
    }
    return std::nullopt;
}

QList<StoredValue> readSection(const QString& path)
{
    QList<StoredValue> values;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return values;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    for (const QString& line : lines) {
        int pos = 0;
        const auto name = readQuoted(line, pos);
        if (name && pos < line.size() && line[pos] == u'=')
            values.append({*name, line});
    }
    return values;
}

#endif

} // namespace

PlacementStoreLocation placementStoreLocation()
{
    if (g_location)
        return *g_location;
    PlacementStoreLocation loc;
    loc.root = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Tabulon/registry");
    loc.programFileName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return loc;
}

void setPlacementStoreLocation(const PlacementStoreLocation& location) { g_location = location; }

void resetPlacementStoreLocation() { g_location.reset(); }

QString placementKeyPath() { return keyLevels().join(u'\\'); }

#ifdef Q_OS_WIN

void WriteSetting(const QString& section, const QString& name, const QString& text)
{
    QSettings reg(nativeKey(), QSettings::NativeFormat);
    reg.setValue(section + u'/' + name, text);
    reg.sync();
    if (reg.status() != QSettings::NoError)
        throw common::Error(QStringLiteral("Impossible d'écrire la valeur « %1 ».").arg(name));
}

QString ReadSetting(const QString& section, const QString& name, const QString& defaultText)
{
    QSettings reg(nativeKey(), QSettings::NativeFormat);
    const QVariant v = reg.value(section + u'/' + name);
    if (!v.isValid())
        return defaultText;
    if (v.typeId() != QMetaType::QString)
        throw common::Error(common::msg::badDataType(name));
    return v.toString();
}

#else

void WriteSetting(const QString& section, const QString& name, const QString& text)
{
    const QString path = valuesFile(section);
    makeFolder(QFileInfo(path).path());
    QList<StoredValue> values = readSection(path);
    const QString line = quoted(name) + u'=' + quoted(text);
    bool replaced = false;
    for (StoredValue& v : values) {
        if (v.name.compare(name, Qt::CaseInsensitive) == 0) {
            v = {name, line};
            replaced = true;
            break;
        }
    }
    if (!replaced)
        values.append({name, line});
    QSaveFile out(path);
    if (out.open(QIODevice::WriteOnly | QIODevice::Text)) {
        for (const StoredValue& v : values)
            out.write((v.line + u'\n').toUtf8());
        if (out.commit())
            return;
    }
    throw common::Error(QStringLiteral("Impossible d'écrire la valeur « %1 » dans « %2 ».").arg(name, path));
}

QString ReadSetting(const QString& section, const QString& name, const QString& defaultText)
{
    makeFolder(keyFolder());
    for (const StoredValue& v : readSection(valuesFile(section))) {
        if (v.name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        int pos = v.line.indexOf(u'=') + 1;
        // Only a quoted text is a string value; dword:, hex: and the rest are not.
        if (const auto text = readQuoted(v.line, pos))
            return *text;
        throw common::Error(common::msg::badDataType(name));
    }
    return defaultText;
}

#endif

void SaveWindowPlacement(QWidget* window)
{
    const QString section = window->objectName();
    const QRect frame = window->frameGeometry();
    WriteSetting(section, QStringLiteral("Top"), QString::number(frame.top()));
    WriteSetting(section, QStringLiteral("left"), QString::number(frame.left()));
    WriteSetting(section, QStringLiteral("Width"), QString::number(frame.width()));
    WriteSetting(section, QStringLiteral("Height"), QString::number(frame.height()));
}

void RestoreWindowPlacement(QWidget* window)
{
    const QString section = window->objectName();
    auto read = [&](const char* name, int current) {
        return common::StrToInt(ReadSetting(section, QString::fromLatin1(name), QString::number(current)));
    };
    // Each measure takes effect before the next one is read.
    const int top = read("Top", window->frameGeometry().top());
    window->move(window->frameGeometry().left(), top);
    const int left = read("left", window->frameGeometry().left());
    window->move(left, window->frameGeometry().top());
    const int frameW = window->frameGeometry().width() - window->width();
    const int width = read("Width", window->frameGeometry().width());
    window->resize(common::checkedSub(width, frameW), window->height());
    const int frameH = window->frameGeometry().height() - window->height();
    const int height = read("Height", window->frameGeometry().height());
    window->resize(window->width(), common::checkedSub(height, frameH));
}

} // namespace app
