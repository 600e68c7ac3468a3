#include "app/PlacementStore.h"
#include "common/AppCode.h"
#include "common/Errors.h"
#include "common/Rounding.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QStandardPaths>
#include <QWidget>
#include <algorithm>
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

std::optional<QString> readStoredSetting(const QString& section, const QString& name)
{
    QSettings reg(nativeKey(), QSettings::NativeFormat);
    const QVariant v = reg.value(section + u'/' + name);
    if (!v.isValid())
        return std::nullopt;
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

std::optional<QString> readStoredSetting(const QString& section, const QString& name)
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
    return std::nullopt;
}

#endif

QString ReadSetting(const QString& section, const QString& name, const QString& defaultText)
{
    return readStoredSetting(section, name).value_or(defaultText);
}

void SaveWindowPlacement(QWidget* window)
{
    const QString section = window->objectName();
    const QRect frame = window->frameGeometry();
    WriteSetting(section, QStringLiteral("Top"), QString::number(frame.top()));
    WriteSetting(section, QStringLiteral("left"), QString::number(frame.left()));
    WriteSetting(section, QStringLiteral("Width"), QString::number(frame.width()));
    WriteSetting(section, QStringLiteral("Height"), QString::number(frame.height()));
}

namespace {

// Frame margins of a shown top-level window; null while no window manager
// has framed it (before it is mapped, or on a platform without frames).
QMargins frameMargins(const QWidget* window)
{
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

// The size of the whole virtual desktop the window is on; a stored size
// larger than that is no size a user gave the window.
QSize desktopSize(const QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->virtualSize() : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

// A window placed before it is framed cannot know its frame: the window
// manager frames it after it is shown, often without moving or resizing the
// window as Qt sees it. The restored outer frame is applied again as soon as
// the frame is known, so that what was stored comes back unchanged. Gives up
// when no frame appears (no window manager, offscreen).
class FrameKeeper final : public QObject {
public:
    // The measures read from the store; a missing one is left as it is.
    struct Stored {
        std::optional<int> top, left, width, height;
    };

    FrameKeeper(QWidget* window, const Stored& stored) : QObject(window), m_window(window), m_stored(stored)
    {
        connect(&m_poll, &QTimer::timeout, this, &FrameKeeper::applyOnceFramed);
        m_poll.start(kPollMs);
    }

private:
    static constexpr int kPollMs = 20;
    static constexpr int kGiveUpMs = 5000;

    void applyOnceFramed()
    {
        m_waited += kPollMs;
        if (!m_window || m_waited > kGiveUpMs) {
            deleteLater();
            return;
        }
        if (!m_window->isVisible())
            return;
        const QMargins m = frameMargins(m_window);
        if (m.isNull())
            return;
        m_poll.stop();
        const QRect frame = m_window->frameGeometry();
        m_window->resize(m_stored.width ? *m_stored.width - m.left() - m.right() : m_window->width(),
                         m_stored.height ? *m_stored.height - m.top() - m.bottom() : m_window->height());
        if (m_stored.top || m_stored.left)
            m_window->move(m_stored.left.value_or(frame.left()), m_stored.top.value_or(frame.top()));
        deleteLater();
    }

    QPointer<QWidget> m_window;
    Stored m_stored;  // outer frame to give back, screen px
    QTimer m_poll;
    int m_waited = 0;  // ms
};

} // namespace

void RestoreWindowPlacement(QWidget* window)
{
    const QString section = window->objectName();
    FrameKeeper::Stored stored;
    // A measure missing from the store reads as its current value, which
    // leaves it unchanged; the text is converted before anything else.
    auto read = [&](const char* name, int current, std::optional<int>& into) {
        const std::optional<QString> text = readStoredSetting(section, QString::fromLatin1(name));
        if (!text)
            return current;
        const int value = common::StrToInt(*text);
        into = value;
        return value;
    };
    const QSize desktop = desktopSize(window);
    // Each measure takes effect before the next one is read. Positions are
    // applied as stored, off screen included; sizes no larger than the
    // desktop.
    const int top = read("Top", window->frameGeometry().top(), stored.top);
    window->move(window->frameGeometry().left(), top);
    const int left = read("left", window->frameGeometry().left(), stored.left);
    window->move(left, window->frameGeometry().top());
    const int frameW = window->frameGeometry().width() - window->width();
    int width = read("Width", window->frameGeometry().width(), stored.width);
    width = std::min(width, desktop.width());
    if (stored.width)
        stored.width = width;
    window->resize(common::checkedSub(width, frameW), window->height());
    const int frameH = window->frameGeometry().height() - window->height();
    int height = read("Height", window->frameGeometry().height(), stored.height);
    height = std::min(height, desktop.height());
    if (stored.height)
        stored.height = height;
    window->resize(window->width(), common::checkedSub(height, frameH));

    if (window->isWindow() && frameMargins(window).isNull()
        && (stored.top || stored.left || stored.width || stored.height))
        new FrameKeeper(window, stored);
}

} // namespace app
