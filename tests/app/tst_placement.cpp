/*
 * Exercises the window placement store and the visual style. `init` points the store at a fresh
 * temporary directory under the program name and builds a window named mainForm at a fixed design
 * geometry. Each form's values live in a file `values.reg` under
 * `Software/Brovalinthe/XX/<program>/<form>` in that directory. Tests either write that file by
 * hand to drive a restore, or read back what a save or `WriteSetting` wrote. `cleanup` drops the
 * window, then the store location, then the directory.
 */
#include "app/PlacementStore.h"
#include "app/VisualStyle.h"
#include "common/Errors.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>
#include <memory>

// The placement store: values written and read back under the program's key,
// value names matched without regard to case, and the failure paths of a
// restore (a bad text stops it halfway).
class TestPlacement : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void keyPathNamesProgram();
    void firstRunKeepsDesignPlacement();
    void saveThenRestoreRoundTrip_data();
    void saveThenRestoreRoundTrip();
    void badWidthStopsAfterLeft();
    void absurdSizeIsClampedToDesktop();
    void nameMatchIgnoresCase();
    void nonStringValueIsReported();
    void anotherProgramUsesAnotherKey();
    void readNeverCreatesSection();
    void unknownStyleIsAnError();

private:
    // Recreated in each `init`, so no test sees values stored by another.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QWidget> m_window;
    void useProgram(const QString& fileName)
    {
        // The store location pairs a base directory with a program name, and the program name
        // picks the key. `anotherProgramUsesAnotherKey` switches it in the middle of a test.
        app::setPlacementStoreLocation({m_dir->path(), fileName});
    }
    QString sectionFile(const QString& program = QStringLiteral("Tabulon")) const
    {
        // The program argument defaults to the name `init` passes to `useProgram`, so without an
        // argument this is the file of the current mainForm section.
        return m_dir->path() + "/Software/Brovalinthe/XX/" + program + "/mainForm/values.reg";
    }
    void writeSectionFile(const QByteArray& content)
    {
        // The store may not have made the section's directories yet, so they are created before
        // writing. A failing `QVERIFY` here returns from this helper only, and the calling test
        // goes on already marked failed.
        QDir().mkpath(QFileInfo(sectionFile()).path());
        QFile f(sectionFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
};

void TestPlacement::init()
{
    // Made before `useProgram`, because the store location is built from this directory's path.
    m_dir = std::make_unique<QTemporaryDir>();
    useProgram(QStringLiteral("Tabulon"));
    m_window = std::make_unique<QWidget>();
    m_window->setObjectName(QStringLiteral("mainForm"));
    // The design geometry that `firstRunKeepsDesignPlacement` and `nonStringValueIsReported`
    // expect a restore to leave untouched.
    m_window->setGeometry(100, 80, 690, 502);
}

void TestPlacement::cleanup()
{
    // The window goes first, then the location, and the directory it pointed into goes last.
    m_window.reset();
    app::resetPlacementStoreLocation();
    m_dir.reset();
}

void TestPlacement::keyPathNamesProgram()
{
    QCOMPARE(app::placementKeyPath(), QStringLiteral("Software\\Brovalinthe\\XX\\Tabulon"));
}

void TestPlacement::firstRunKeepsDesignPlacement()
{
    // Nothing is stored yet, so the restore leaves the design geometry as it is.
    app::RestoreWindowPlacement(m_window.get());
    QCOMPARE(m_window->geometry(), QRect(100, 80, 690, 502));
    // Reading made the key but no section.
    QVERIFY(QDir(m_dir->path() + "/Software/Brovalinthe/XX/Tabulon").exists());
    QVERIFY(!QFile::exists(sectionFile()));

    app::SaveWindowPlacement(m_window.get());
    // The third argument is what `ReadSetting` returns when the value is absent, so "?" would show
    // a value that was not saved. Values are stored as decimal text, under Top, left, Width and
    // Height.
    QCOMPARE(app::ReadSetting("mainForm", "Top", "?"), QStringLiteral("80"));
    QCOMPARE(app::ReadSetting("mainForm", "left", "?"), QStringLiteral("100"));
    QCOMPARE(app::ReadSetting("mainForm", "Width", "?"), QStringLiteral("690"));
    QCOMPARE(app::ReadSetting("mainForm", "Height", "?"), QStringLiteral("502"));
}

void TestPlacement::saveThenRestoreRoundTrip_data()
{
    QTest::addColumn<QRect>("placed");
    QTest::newRow("ordinary") << QRect(200, 150, 800, 600);
    // Negative positions must come back unchanged, for example left -8 stays -8.
    QTest::newRow("dragged off the left edge") << QRect(-8, 40, 700, 520);
    QTest::newRow("off every edge") << QRect(-3000, -2000, 640, 400);
}

void TestPlacement::saveThenRestoreRoundTrip()
{
    QFETCH(QRect, placed);
    m_window->setGeometry(placed);
    app::SaveWindowPlacement(m_window.get());
    // A second widget sharing only the object name, started at a different geometry, so matching
    // `placed` can only come from the stored section.
    QWidget other;
    other.setObjectName(QStringLiteral("mainForm"));
    other.setGeometry(0, 0, 300, 200);
    app::RestoreWindowPlacement(&other);
    QCOMPARE(other.geometry(), placed);
}

void TestPlacement::badWidthStopsAfterLeft()
{
    // Values are applied in the order Top, left, Width, Height, and here the third one is not an
    // integer.
    writeSectionFile("\"Top\"=\"11\"\n\"left\"=\"22\"\n\"Width\"=\"12a\"\n\"Height\"=\"333\"\n");
    try {
        app::RestoreWindowPlacement(m_window.get());
        QFAIL("no error for 12a");
    } catch (const common::ConvertError& e) {
        QCOMPARE(e.message(), QStringLiteral("'12a' n'est pas une valeur entière correcte"));
    }
    // Top 11 and left 22 were applied before the failure. Width and Height keep the design 690 and
    // 502.
    QCOMPARE(m_window->geometry(), QRect(22, 11, 690, 502));
}

void TestPlacement::absurdSizeIsClampedToDesktop()
{
    // A size no screen can hold would build a window of gigabytes and be
    // saved back at close: it is brought down to the virtual desktop's size,
    // while an off-screen position is kept.
    writeSectionFile("\"Top\"=\"-50\"\n\"left\"=\"-4000\"\n\"Width\"=\"2147483647\"\n"
                     "\"Height\"=\"2147483647\"\n");
    app::RestoreWindowPlacement(m_window.get());
    const QSize desktop = m_window->screen()->virtualSize();
    // The outer frame is compared, so the clamp takes the frame down to the desktop size while the
    // stored position, here (-4000, -50), is kept.
    QCOMPARE(m_window->frameGeometry(), QRect(QPoint(-4000, -50), desktop));
}

void TestPlacement::nameMatchIgnoresCase()
{
    // Stored as "Left", with a capital, and read back as "left".
    writeSectionFile("\"Left\"=\"-8\"\n");
    QCOMPARE(app::ReadSetting("mainForm", "left", "0"), QStringLiteral("-8"));
    // Writing "left" replaces the value stored as "Left" rather than adding one.
    app::WriteSetting("mainForm", "left", "5");
    QFile f(sectionFile());
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file holds exactly one line, so the entry was renamed to the spelling written and no
    // second entry was added.
    QCOMPARE(f.readAll(), QByteArray("\"left\"=\"5\"\n"));
}

void TestPlacement::nonStringValueIsReported()
{
    // A typed dword value instead of a quoted string.
    writeSectionFile("\"Top\"=dword:00000010\n");
    try {
        app::RestoreWindowPlacement(m_window.get());
        QFAIL("no error for a dword value");
    } catch (const common::Error& e) {
        QCOMPARE(e.message(), QStringLiteral("Type de données incorrect pour 'Top'"));
    }
    // Top is the first value read, so nothing was applied before the error.
    QCOMPARE(m_window->geometry(), QRect(100, 80, 690, 502));
}

void TestPlacement::anotherProgramUsesAnotherKey()
{
    m_window->setGeometry(10, 20, 700, 500);
    app::SaveWindowPlacement(m_window.get());
    // Same directory but another program name, so the section saved just above is not found and
    // the design geometry stays.
    useProgram(QStringLiteral("Tabulon2"));
    QWidget renamed;
    renamed.setObjectName(QStringLiteral("mainForm"));
    renamed.setGeometry(100, 80, 690, 502);
    app::RestoreWindowPlacement(&renamed);
    QCOMPARE(renamed.geometry(), QRect(100, 80, 690, 502));
}

void TestPlacement::readNeverCreatesSection()
{
    QCOMPARE(app::ReadSetting("autreForm", "Top", "7"), QStringLiteral("7"));
    // Reading a missing value returns the default without making the section's directory.
    QVERIFY(!QDir(m_dir->path() + "/Software/Brovalinthe/XX/Tabulon/autreForm").exists());
}

void TestPlacement::unknownStyleIsAnError()
{
    auto* qapp = qobject_cast<QApplication*>(QCoreApplication::instance());
    // An unknown style name throws and leaves the application's style sheet empty.
    QVERIFY_THROWS_EXCEPTION(common::Error, app::applyVisualStyle(*qapp, "Inexistant"));
    QVERIFY(qapp->styleSheet().isEmpty());
    app::applyVisualStyle(*qapp, app::kDefaultStyleName);
    // The default style sets a style sheet with rules for `QPushButton`.
    QVERIFY(qapp->styleSheet().contains("QPushButton"));
}

// With QtWidgets included, this builds a `QApplication` and runs the private slots in order, with
// `init` and `cleanup` around each.
QTEST_MAIN(TestPlacement)
#include "tst_placement.moc"
