#include "app/MainForm.h"
#include "app/PlacementStore.h"
#include "data/DataReport.h"
#include "data/DeploymentSettings.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <memory>

// The main window's placement under a real window manager (an X server with
// twm, started by the test command): what is stored is the outer frame, and
// starting again gives back the same outer frame, run after run, instead of
// drifting by the frame's margins.
class TestPlacementWm : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void frameStaysPutOverRuns_data();
    void frameStaysPutOverRuns();
    void absurdSizeIsClampedToDesktop();

private:
    // One run of the program's window: shown (placement restored), framed by
    // the window manager, then closed (placement saved). Returns the outer
    // frame it had once settled.
    QRect runOnce();
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestPlacementWm::initTestCase()
{
    if (QGuiApplication::platformName() != u"xcb")
        QSKIP("Pas de serveur X avec gestionnaire de fenêtres (TABULON_WM_DISPLAY non défini) : "
              "test du placement sous gestionnaire de fenêtres non exécuté.");
}

void TestPlacementWm::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    app::setPlacementStoreLocation({m_dir->path(), QStringLiteral("Tabulon")});
}

void TestPlacementWm::cleanup()
{
    app::resetPlacementStoreLocation();
    m_dir.reset();
}

QRect TestPlacementWm::runOnce()
{
    data::TDataRep dataRep(data::deploymentSettings());
    app::TmainForm form(dataRep);
    form.show();
    [&] { QVERIFY(QTest::qWaitForWindowExposed(&form)); }();
    // Framed by the window manager, then the restored frame applied again.
    QTest::qWaitFor([&] { return form.frameGeometry() != form.geometry(); }, 5000);
    QRect settled;
    QTest::qWaitFor(
        [&] {
            const QRect now = form.frameGeometry();
            const bool same = now == settled;
            settled = now;
            return same;
        },
        1000);
    QTest::qWait(300);
    settled = form.frameGeometry();
    form.close();
    return settled;
}

void TestPlacementWm::frameStaysPutOverRuns_data()
{
    QTest::addColumn<QRect>("stored");
    QTest::newRow("ordinary") << QRect(120, 100, 700, 520);
    QTest::newRow("near the top left corner") << QRect(0, 0, 640, 480);
}

void TestPlacementWm::frameStaysPutOverRuns()
{
    QFETCH(QRect, stored);
    // Given a placement stored by an earlier run,
    app::WriteSetting("mainForm", "Top", QString::number(stored.top()));
    app::WriteSetting("mainForm", "left", QString::number(stored.left()));
    app::WriteSetting("mainForm", "Width", QString::number(stored.width()));
    app::WriteSetting("mainForm", "Height", QString::number(stored.height()));
    // when the program is started and quit four times without touching it,
    for (int run = 1; run <= 4; ++run) {
        const QRect frame = runOnce();
        if (QTest::currentTestFailed())
            return;
        // then the window's outer frame is the stored one every time, and so
        // is what is stored again.
        QCOMPARE(frame, stored);
        QCOMPARE(app::ReadSetting("mainForm", "Top", "?"), QString::number(stored.top()));
        QCOMPARE(app::ReadSetting("mainForm", "left", "?"), QString::number(stored.left()));
        QCOMPARE(app::ReadSetting("mainForm", "Width", "?"), QString::number(stored.width()));
        QCOMPARE(app::ReadSetting("mainForm", "Height", "?"), QString::number(stored.height()));
    }
}

void TestPlacementWm::absurdSizeIsClampedToDesktop()
{
    app::WriteSetting("mainForm", "Top", "10");
    app::WriteSetting("mainForm", "left", "10");
    app::WriteSetting("mainForm", "Width", "2147483647");
    app::WriteSetting("mainForm", "Height", "2147483647");
    const QRect frame = runOnce();
    const QSize desktop = QGuiApplication::primaryScreen()->virtualSize();
    QVERIFY2(frame.width() <= desktop.width() && frame.height() <= desktop.height(),
             qPrintable(QStringLiteral("%1x%2").arg(frame.width()).arg(frame.height())));
    QVERIFY(app::ReadSetting("mainForm", "Width", "?").toInt() <= desktop.width());
    QVERIFY(app::ReadSetting("mainForm", "Height", "?").toInt() <= desktop.height());
}

// Runs on the X display named by TABULON_WM_DISPLAY, where the test command
// runs a window manager. Without it the tests are skipped, unless the test
// command said it started one (TABULON_WM_REQUIRED=1): then it is a failure.
int main(int argc, char** argv)
{
    const QByteArray display = qgetenv("TABULON_WM_DISPLAY");
    if (display.isEmpty()) {
        if (qgetenv("TABULON_WM_REQUIRED") == "1") {
            std::fprintf(stderr, "TABULON_WM_REQUIRED=1 mais TABULON_WM_DISPLAY n'est pas défini.\n");
            return 1;
        }
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else {
        qputenv("DISPLAY", display);
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    QApplication application(argc, argv);
    TestPlacementWm test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_placement_wm.moc"
