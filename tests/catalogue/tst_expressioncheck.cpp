// The group expression of the parameters window, checked as it is typed:
// verdicts against the fields of the definition's FROM, the FROM read once
// per text, a FROM that fails, the frame under the style sheet, the help.
#include "app/MainForm.h"
#include "catalogue/ExpressionCheck.h"
#include "catalogue/ExpressionHelp.h"
#include "catalogue/NouveauReport.h"
#include "data/DataReport.h"
#include "db/Connection.h"
#include "db/StatementReader.h"
#include "db/Table.h"
#include "dbcontrols/DBEdit.h"
#include "dbcontrols/DBMemo.h"
#include "report/Expression.h"
#include "support/DbFixtures.h"
#include "support/ScriptedDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QToolButton>
#include <QtTest>
#include <memory>

using fixtures::Backend;
using Form = catalogue::TNouveauReportForm;

class TestExpressionCheck : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void verdicts_data();
    void verdicts();
    void fieldsOfEachDatabase_data();
    void fieldsOfEachDatabase();
    void fromReadOncePerText();
    void brokenFrom();
    void frameColouredByStyleSheet_data();
    void frameColouredByStyleSheet();
    void helpListsTheLanguage();

private:
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<fixtures::TempDatabase> m_db;
    std::unique_ptr<data::TDataRep> m_dm;
    std::unique_ptr<app::TmainForm> m_main;
    std::unique_ptr<Form> m_form;
    int m_reads = 0;   // FROM texts read by the form

    // A database with two user tables, connected, one definition whose FROM
    // is `from`, and the parameters window on it, reading FROM texts
    // through a counting reader.
    bool start(Backend backend, const QString& from);
    QString state() const { return m_form->DBEditExpression->property("expressionState").toString(); }
    QString verdict() const { return m_form->LabelExpressionCheck->text(); }
    // The user types `text` into the FROM memo, replacing it, then leaves it.
    void typeFrom(const QString& text);
    // The user types `text` into the expression edit, replacing it.
    void typeExpression(const QString& text)
    {
        m_form->DBEditExpression->selectAll();
        QTest::keyClick(m_form->DBEditExpression, Qt::Key_Delete);
        QTest::keyClicks(m_form->DBEditExpression, text);
    }
};

bool TestExpressionCheck::start(Backend backend, const QString& from)
{
    m_db = std::make_unique<fixtures::TempDatabase>(backend);
    if (!fixtures::createWith(*m_db, {"CREATE TABLE Clients (Num integer, Nom varchar(30), Pays varchar(20))",
                                      "CREATE TABLE Villes (Ville varchar(30))"}))
        return false;
    if (!m_db->execAside("INSERT INTO ParaReportSystem (Nom, from_) VALUES ('Etat', '" + from + "')").isEmpty())
        return false;
    m_dm = std::make_unique<data::TDataRep>(m_db->settings());
    m_main = std::make_unique<app::TmainForm>(*m_dm);
    m_main->ComboDatabase->setCurrentText(m_db->settings().database);
    m_main->btnConnexion->click();
    if (!m_dm->ReportSystem->isActive()) {
        QTest::qFail(qPrintable("connexion : " + m_dialogs->messages.join(" / ")), __FILE__, __LINE__);
        return false;
    }
    m_form = std::make_unique<Form>(m_dm->reportSource);
    db::Connection* connection = m_dm->ReportSystem->connection();
    m_form->setFromReader([this, connection](const QString& fromText) {
        ++m_reads;
        return db::fromColumnNames(*connection, fromText);
    });
    return true;
}

#define START(backend, from)           \
    do {                               \
        if (!start(backend, from))     \
            return;                    \
    } while (0)

void TestExpressionCheck::typeFrom(const QString& text)
{
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    m_form->DBMemoFrom->setFocus();
    QTRY_VERIFY(m_form->DBMemoFrom->hasFocus());
    m_form->DBMemoFrom->selectAll();
    QTest::keyClick(m_form->DBMemoFrom, Qt::Key_Delete);
    QTest::keyClicks(m_form->DBMemoFrom, text);
    m_form->DBEditExpression->setFocus();
    QTRY_VERIFY(m_form->DBEditExpression->hasFocus());
}

void TestExpressionCheck::init()
{
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_reads = 0;
}

void TestExpressionCheck::cleanup()
{
    qApp->setStyleSheet(QString());
    m_form.reset();
    m_main.reset();
    m_dm.reset();
    m_db.reset();
    // Checking never shows a box while the user types.
    m_dialogs.reset();
}

void TestExpressionCheck::verdicts_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("message");
    const QString ok = "Expression correcte.";
    const QString none = "Expression vide : le rapport n'est pas regroupé.";
    QTest::newRow("empty: no grouping") << "Clients" << "" << "valid" << none;
    QTest::newRow("blanks: no grouping") << "Clients" << "   " << "valid" << none;
    QTest::newRow("field ignoring case") << "Clients" << "pays" << "valid" << ok;
    QTest::newRow("functions over fields") << "Clients" << "UPPER(Pays) + ' ' + STR(Num)" << "valid" << ok;
    QTest::newRow("unknown field") << "Clients" << "Pais" << "invalid" << "champ inconnu 'Pais' (position 1)";
    QTest::newRow("unknown field further on") << "Clients" << "Nom + Pais" << "invalid"
                                              << "champ inconnu 'Pais' (position 7)";
    QTest::newRow("field of another table") << "Villes" << "Pays" << "invalid"
                                            << "champ inconnu 'Pays' (position 1)";
    QTest::newRow("fields of a join") << "Clients JOIN Villes ON Ville = Nom" << "Ville + Pays" << "valid" << ok;
    QTest::newRow("syntax error") << "Clients" << "Nom +" << "invalid" << "expression incomplète (position 6)";
    QTest::newRow("unknown function") << "Clients" << "MAJ(Nom)" << "invalid"
                                      << "fonction inconnue 'MAJ' (position 1)";
    QTest::newRow("empty FROM: fields unchecked") << "" << "Nom" << "unchecked"
                                                  << "Saisissez le FROM pour vérifier les champs.";
    QTest::newRow("empty FROM: syntax still checked") << "" << "Nom +" << "invalid"
                                                      << "expression incomplète (position 6)";
}

void TestExpressionCheck::verdicts()
{
    QFETCH(QString, from);
    QFETCH(QString, expression);
    START(Backend::Sqlite, from);
    // When the user types the expression key by key,
    QTest::keyClicks(m_form->DBEditExpression, expression);
    // then the frame and the line under the edit give the verdict on it.
    QTEST(state(), "state");
    QTEST(verdict(), "message");
    QCOMPARE(m_form->LabelExpressionCheck->property("expressionState").toString(), state());
    QCOMPARE(m_dialogs->errors, QStringList());
    QCOMPARE(m_dialogs->messages, QStringList());
}

void TestExpressionCheck::fieldsOfEachDatabase_data()
{
    QTest::addColumn<int>("backend");
    QTest::newRow("sqlite") << int(Backend::Sqlite);
    QTest::newRow("postgres") << int(Backend::Postgres);
}

void TestExpressionCheck::fieldsOfEachDatabase()
{
    QFETCH(int, backend);
    START(Backend(backend), "Clients WHERE Num > 0");
    // PostgreSQL gives the names folded to lower case: still the same fields.
    typeExpression("Pays + STR(Num)");
    QCOMPARE(state(), QString("valid"));
    typeExpression("Pays + Ville");
    QCOMPARE(state(), QString("invalid"));
    QCOMPARE(verdict(), QString("champ inconnu 'Ville' (position 8)"));
    QVERIFY(m_form->LabelExpressionCheck->toolTip().contains("Champs du FROM : ", Qt::CaseSensitive));
    QVERIFY(m_form->LabelExpressionCheck->toolTip().contains("pays", Qt::CaseInsensitive));
}

void TestExpressionCheck::fromReadOncePerText()
{
    START(Backend::Sqlite, "Clients");
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    // Given the window open on a definition, its FROM read once,
    QCOMPARE(m_reads, 1);
    // when the user types an expression key by key, it is checked at each
    // key without reading the FROM again;
    m_form->DBEditExpression->setFocus();
    QTest::keyClicks(m_form->DBEditExpression, "Nom + Pais");
    QCOMPARE(verdict(), QString("champ inconnu 'Pais' (position 7)"));
    QTest::keyClick(m_form->DBEditExpression, Qt::Key_Backspace);
    QTest::keyClick(m_form->DBEditExpression, Qt::Key_Backspace);
    QTest::keyClicks(m_form->DBEditExpression, "ys");
    QCOMPARE(state(), QString("valid"));
    QCOMPARE(m_reads, 1);
    // a FROM being typed is read once the user leaves it, not at each key;
    typeFrom("Villes");
    QCOMPARE(m_reads, 2);
    QCOMPARE(verdict(), QString("champ inconnu 'Nom' (position 1)"));
    // and a FROM text already read is not read again.
    typeFrom("Clients");
    QCOMPARE(m_reads, 2);
    QCOMPARE(state(), QString("valid"));
    // Moving to another definition with the same FROM reads nothing either.
    QCOMPARE(m_db->execAside("INSERT INTO ParaReportSystem (Nom, from_) VALUES ('Zeta', 'Clients')"), QString());
    m_dm->ReportSystem->post();
    m_dm->ReportSystem->refresh();
    QVERIFY(m_dm->ReportSystem->locate("Nom", "Zeta"));
    QCOMPARE(m_form->DBMemoFrom->toPlainText(), QString("Clients"));
    QCOMPARE(m_reads, 2);
}

void TestExpressionCheck::brokenFrom()
{
    START(Backend::Sqlite, "Clientz");
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    // Given a FROM naming no table, the expression edit says so, in French,
    // without a box, and the window stays usable;
    m_form->DBEditExpression->setFocus();
    QTest::keyClicks(m_form->DBEditExpression, "Nom");
    QCOMPARE(state(), QString("unchecked"));
    QVERIFY2(m_form->LabelExpressionCheck->toolTip().startsWith(
                 "FROM incorrect, corrigez-le : "),
             qPrintable(m_form->LabelExpressionCheck->toolTip()));
    QVERIFY2(m_form->LabelExpressionCheck->toolTip().contains("Clientz"),
             qPrintable(m_form->LabelExpressionCheck->toolTip()));
    // the line under the edit stays within the window, cut with "…".
    QVERIFY(m_form->rect().contains(m_form->LabelExpressionCheck->geometry()));
    QVERIFY(verdict().endsWith(u'…'));
    // a syntax error is still found,
    QTest::keyClicks(m_form->DBEditExpression, " +");
    QCOMPARE(state(), QString("invalid"));
    QCOMPARE(verdict(), QString("expression incomplète (position 6)"));
    // the failing statement is not run again while typing,
    QCOMPARE(m_reads, 1);
    // and a statement that would write is refused, never run.
    typeExpression("Nom");
    typeFrom("Clients; DELETE FROM Clients");
    QCOMPARE(state(), QString("unchecked"));
    QVERIFY(m_form->LabelExpressionCheck->toolTip().startsWith("FROM incorrect, corrigez-le : "));
    QCOMPARE(m_dialogs->errors, QStringList());
    // Correcting the FROM makes the same expression valid.
    typeFrom("Clients");
    QCOMPARE(m_form->DBMemoFrom->toPlainText(), QString("Clients"));
    QCOMPARE(verdict(), QString("Expression correcte."));
    QCOMPARE(state(), QString("valid"));
}

void TestExpressionCheck::frameColouredByStyleSheet_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QColor>("frame");
    QTest::newRow("valid: green") << "Nom" << QColor("#0F7B0F");
    QTest::newRow("invalid: red") << "Pais" << QColor("#C42B1C");
    QTest::newRow("unchecked: amber") << "Nom" << QColor("#9D5D00");
}

void TestExpressionCheck::frameColouredByStyleSheet()
{
    QFETCH(QString, expression);
    QFETCH(QColor, frame);
    QFile sheet(qEnvironmentVariable("TABULON_SOURCE_DIR") + "/src/app/styles/Windows11ModernLight.qss");
    QVERIFY2(sheet.open(QIODevice::ReadOnly), qPrintable(sheet.fileName()));
    qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    START(Backend::Sqlite, QTest::currentDataTag() == QByteArray("unchecked: amber") ? "" : "Clients");
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    typeExpression(expression);
    // The edit's frame, half-way down its left side, and the verdict's text
    // take the state's colour.
    const QImage shot = m_form->DBEditExpression->grab().toImage();
    const QColor left = shot.pixelColor(0, shot.height() / 2);
    QVERIFY2(qAbs(left.red() - frame.red()) + qAbs(left.green() - frame.green()) + qAbs(left.blue() - frame.blue())
                 < 40,
             qPrintable(left.name()));
    QCOMPARE(m_form->LabelExpressionCheck->palette().color(QPalette::WindowText), frame);
}

void TestExpressionCheck::helpListsTheLanguage()
{
    START(Backend::Sqlite, "Clients");
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    // When the user presses "?",
    m_form->BtnExpressionHelp->click();
    // a help window opens beside the parameters, not modal, so that the
    // expression can be typed while reading it;
    QVERIFY(m_form->HelpWindow);
    QVERIFY(m_form->HelpWindow->isVisible());
    QVERIFY(!m_form->HelpWindow->isModal());
    QCOMPARE(m_dialogs->modalTitles, QStringList());
    // it names the fields of the FROM, and lists every operator and every
    // function the parser knows, each with its example and its value.
    const QString text = m_form->HelpWindow->Text->toPlainText();
    QVERIFY2(text.contains("Num, Nom, Pays"), qPrintable(text));
    for (const report::LanguageEntry& entry : report::Expression::operators())
        QVERIFY2(text.contains(QString::fromUtf8(entry.example)), entry.example);
    for (const report::FunctionEntry& function : report::Expression::functions())
        QVERIFY2(text.contains(QString::fromUtf8(function.help.syntax)), function.name);
    QVERIFY2(text.contains("UPPER(Ville)\tLYON") || text.contains("UPPER(Ville)\nLYON")
                 || text.contains("UPPER(Ville) LYON"),
             qPrintable(text));
    QVERIFY(!text.contains("(position"));
    // The fields follow the FROM.
    typeFrom("Villes");
    QVERIFY(m_form->HelpWindow->Text->toPlainText().contains("Champs du FROM\nVille\n")
            || m_form->HelpWindow->Text->toPlainText().contains("\nVille\n"));
}

int runExpressionCheckTests(int argc, char** argv)
{
    TestExpressionCheck test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_expressioncheck.moc"
