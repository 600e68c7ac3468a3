#include "app/MainForm.h"
#include "app/VisualStyle.h"
#include "catalogue/NouveauReport.h"
#include "common/Fonts.h"
#include "data/DataReport.h"
#include "data/DeploymentSettings.h"
#include "dictionary/MPDMaj.h"
#include "layout/MainReport.h"
#include "report/PreviewWindow.h"
#include "report/ReportEngine.h"
#include "report/RowSource.h"
#include "support/ScriptedDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QRadioButton>
#include <QtTest>
#include <functional>
#include <memory>

// Every caption of every window shows whole, with the program's own fonts
// and style sheet: a label's, check box's or button's room is at least what
// its text needs (its size hint), so no caption is cut ("Nouvelle pa").
class TestCaptions : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void captionsFit_data();
    void captionsFit();
    void previewKeepsItsWidth();

private:
    std::unique_ptr<data::TDataRep> m_dataRep;
    std::unique_ptr<ScriptedDialogs> m_dialogs;  // a window opened unconnected may report an error
};

using WindowFactory = std::function<std::unique_ptr<QWidget>(data::TDataRep&)>;
Q_DECLARE_METATYPE(WindowFactory)

void TestCaptions::initTestCase()
{
    const QStringList added = common::installDesignFonts();
    QVERIFY2(added.contains(QStringLiteral("Tahoma")),
             "Police Tahoma absente (paquet fonts-wine) : les légendes seraient mesurées avec une autre police.");
    app::applyVisualStyle(*qApp, app::kDefaultStyleName);
    m_dataRep = std::make_unique<data::TDataRep>(data::deploymentSettings());
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

void TestCaptions::captionsFit_data()
{
    QTest::addColumn<WindowFactory>("make");
    QTest::newRow("main window") << WindowFactory([](data::TDataRep& d) -> std::unique_ptr<QWidget> {
        return std::make_unique<app::TmainForm>(d);
    });
    QTest::newRow("parameters window") << WindowFactory([](data::TDataRep& d) -> std::unique_ptr<QWidget> {
        return std::make_unique<catalogue::TNouveauReportForm>(d.reportSource);
    });
    QTest::newRow("layout window") << WindowFactory([](data::TDataRep& d) -> std::unique_ptr<QWidget> {
        return std::make_unique<layout::TMainReportForm>(d);
    });
    QTest::newRow("dictionary window") << WindowFactory([](data::TDataRep& d) -> std::unique_ptr<QWidget> {
        return std::make_unique<dictionary::TStruMajForm>(d);
    });
}

void TestCaptions::captionsFit()
{
    QFETCH(WindowFactory, make);
    std::unique_ptr<QWidget> window = make(*m_dataRep);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCoreApplication::processEvents();

    QStringList cut;
    auto check = [&](QWidget* w, const QString& text) {
        if (!w->isVisible() || text.trimmed().isEmpty())
            return;
        const int needed = w->sizeHint().width();
        if (w->width() < needed)
            cut << QStringLiteral("%1 « %2 » : %3 px pour %4 px").arg(w->objectName(), text).arg(w->width()).arg(needed);
    };
    for (QLabel* label : window->findChildren<QLabel*>())
        if (!label->wordWrap() && label->pixmap().isNull())
            check(label, label->text());
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        check(button, button->text());
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("\n"))));
}

// The preview is as wide as its settings say (900 pixels): its tool bar,
// with the export and search buttons, fits in it with the program's fonts
// and style sheet instead of widening the window.
void TestCaptions::previewKeepsItsWidth()
{
    // Thousands of pages: the page number and the count take their widest.
    QList<QVariantList> many;
    for (int i = 0; i < 100000; ++i)
        many.append({QStringLiteral("Durand %1").arg(i)});
    report::MemoryRowSource rows({QStringLiteral("Nom")}, many);
    report::ReportEngine engine;
    report::ReportSettings settings;
    settings.preview.formWidth = 900;
    engine.setSettings(settings);
    report::ReportColumn name;
    name.title = QStringLiteral("Nom");
    name.field = 0;
    engine.setColumns({name});
    engine.setRows(&rows);
    QVERIFY2(engine.pageCount() >= 1000, qPrintable(QString::number(engine.pageCount())));
    report::PreviewWindow window(engine);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    QVERIFY2(window.layout()->minimumSize().width() <= 900,
             qPrintable(QStringLiteral("la barre d'outils demande %1 px").arg(window.layout()->minimumSize().width())));
    QCOMPARE(window.width(), 900);
}

QTEST_MAIN(TestCaptions)
#include "tst_captions.moc"
