#include "app/MainForm.h"
#include "app/VisualStyle.h"
#include "catalogue/NouveauReport.h"
#include "common/Fonts.h"
#include "data/DataReport.h"
#include "data/DeploymentSettings.h"
#include "dictionary/MPDMaj.h"
#include "layout/MainReport.h"
#include "support/ScriptedDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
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

QTEST_MAIN(TestCaptions)
#include "tst_captions.moc"
