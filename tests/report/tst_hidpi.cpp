// The preview on a screen of two device pixels per pixel: the page and its
// thumbnails are painted with the screen's own pixels, not painted at half
// the resolution and blown up.
#include "ReportFixture.h"

#include "report/PageView.h"
#include "report/PreviewWindow.h"
#include "report/ReportEngine.h"

#include <QApplication>
#include <QListWidget>
#include <QtTest>

using namespace report;

class TestHiDpi : public QObject {
    Q_OBJECT

private slots:
    void previewPaintsAtTheScreensResolution()
    {
        const fixture::FrenchFormats formats;
        auto rows = fixture::people(200);
        ReportEngine engine;
        engine.setSettings(fixture::settings());
        engine.setColumns(fixture::columns());
        engine.setRows(rows.get());
        PreviewWindow w(engine);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.devicePixelRatio(), 2.0);

        auto* thumbs = w.findChild<QListWidget*>("Thumbnails");
        QVERIFY(thumbs);
        QTRY_VERIFY(thumbs->count() > 1 && thumbs->item(1)->data(Qt::UserRole).toBool());
        const QSize icon = thumbs->iconSize();
        for (int i : {0, 1}) {
            // What the list draws at this screen's ratio.
            const QPixmap shown = thumbs->item(i)->icon().pixmap(icon, 2.0);
            QCOMPARE(shown.devicePixelRatio(), 2.0);
            QCOMPARE(shown.size(), icon * 2);
            QCOMPARE(thumbs->item(i)->icon().availableSizes(), QList<QSize>{icon * 2});
        }

        auto* view = w.findChild<PageView*>();
        QVERIFY(view && view->page());
        // The sheet keeps its size on screen (A4 at 96 pixels per inch)...
        QCOMPARE(qRound(view->sheetSize().width()), qRound(210 / 25.4 * 96));
        // ...and is painted with twice as many pixels each way.
        const QPixmap page = view->grab();
        QCOMPARE(page.devicePixelRatio(), 2.0);
        QCOMPARE(page.size(), view->size() * 2);
    }
};

int main(int argc, char** argv)
{
    // Before the application exists: every screen then has a ratio of 2.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestHiDpi tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_hidpi.moc"
