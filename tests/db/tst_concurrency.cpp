// Two workstations on one database: two connections of their own to the same
// SQLite file or PostgreSQL database, each editing the same definition or
// dictionary entry through its own dataset. A save never overwrites what the
// other saved in the columns it writes; a column changed on both is refused
// to the second with the dataset's conflict message, nothing written and the
// edit still pending.
#include "DbFixtures.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/RowWriter.h"
#include "db/SqlDialect.h"
#include "db/Table.h"

#include <QtTest/QtTest>
#include <functional>
#include <map>
#include <memory>

using fixtures::Backend;

namespace {

// One workstation: its connection and its own dataset over one table.
struct Station {
    std::unique_ptr<db::Connection> connection;
    std::unique_ptr<db::Table> table;

    Station(const db::ConnectionSettings& settings, const QString& tableName)
        : connection(std::make_unique<db::Connection>(settings))
    {
        connection->open();
        table = std::make_unique<db::Table>(connection.get());
        table->setTableName(tableName);
        table->setConflictMessage([](const db::Dataset& ds, const db::Row& asRead) {
            return QStringLiteral("conflit sur '%1'").arg(ds.valueIn(asRead, "Nom").toString());
        });
        table->open();
    }
    ~Station()
    {
        table.reset();
        connection.reset();
    }
    db::Field* f(const char* name) const { return table->fieldByName(QLatin1String(name)); }
};

struct Env {
    Backend backend;
    db::ConnectionSettings settings;
    std::unique_ptr<Station> a, b;
    std::unique_ptr<db::Connection> checker;   // reads what the database holds

    QVariant stored(const QString& column, const QString& table = "ParaReportSystem")
    {
        db::Query q(checker.get());
        q.addSql(QStringLiteral("SELECT %1 FROM %2").arg(column, table));
        q.open();
        return q.field(0)->value();
    }
};

// Expects post() to fail with a conflict, leaving the edit pending.
void expectConflict(db::Table& t, const QString& message)
{
    try {
        t.post();
        QFAIL("the save was accepted");
    } catch (const db::UpdateConflict& conflict) {
        QCOMPARE(conflict.message(), message);
    }
    QCOMPARE(t.state(), db::Dataset::State::Edit);
    QVERIFY(t.modified());
}

using Scenario = std::function<void(Env&)>;

const std::map<QString, Scenario>& scenarios()
{
    static const std::map<QString, Scenario> all = {
        {"different columns: both saves kept", [](Env& e) {
             e.a->f("MargeG")->setAsFloat(25.5);
             e.a->f("Portrait")->setAsBoolean(false);
             e.a->table->post();
             e.b->f("Titre")->setAsString("Titre de B");
             e.b->table->post();
             QCOMPARE(e.stored("MargeG").toDouble(), 25.5);
             QCOMPARE(e.stored("Portrait").toBool(), false);
             QCOMPARE(e.stored("Titre").toString(), QString("Titre de B"));
         }},
        {"same column: second save refused, first kept", [](Env& e) {
             e.a->f("Titre")->setAsString("Titre de A");
             e.a->table->post();
             e.b->f("Titre")->setAsString("Titre de B");
             e.b->f("MargeD")->setAsFloat(9);
             expectConflict(*e.b->table, "conflit sur 'Ventes'");
             QCOMPARE(e.b->f("Titre")->asString(), QString("Titre de B"));
             QCOMPARE(e.stored("Titre").toString(), QString("Titre de A"));
             QCOMPARE(e.stored("MargeD").toDouble(), 10.0);   // nothing of B's save written
             // Read again, B sees A's title and can save its own on top of it.
             e.b->table->cancel();
             e.b->table->refresh();
             QCOMPARE(e.b->f("Titre")->asString(), QString("Titre de A"));
             e.b->f("Titre")->setAsString("Titre de B");
             e.b->table->post();
             QCOMPARE(e.stored("Titre").toString(), QString("Titre de B"));
         }},
        {"real column read with many digits still matches", [](Env& e) {
             // 1/3 and 0.1 have no exact decimal form: the value read back
             // must still equal the stored one in the update's condition.
             e.checker->exec("UPDATE ParaReportSystem SET MargeH = 1.0 / 3, MargeG = 0.1");
             e.b->table->refresh();
             e.b->f("MargeH")->setAsFloat(4);
             e.b->f("MargeG")->setAsFloat(5);
             e.b->table->post();
             QCOMPARE(e.stored("MargeH").toDouble(), 4.0);
             QCOMPARE(e.stored("MargeG").toDouble(), 5.0);
         }},
        {"null column: null-safe check both ways", [](Env& e) {
             // Titre was read as null by both: B's save finds it non-null.
             e.a->f("Titre")->setAsString("posé par A");
             e.a->table->post();
             e.b->f("Titre")->setAsString("posé par B");
             expectConflict(*e.b->table, "conflit sur 'Ventes'");
             e.b->table->cancel();
             // PageTitre is still null as read: written.
             e.b->f("PageTitre")->setAsString("page");
             e.b->table->post();
             QCOMPARE(e.stored("PageTitre").toString(), QString("page"));
             // A value emptied elsewhere (null) no longer matches B's text.
             e.b->table->refresh();
             e.checker->exec("UPDATE ParaReportSystem SET PageTitre = NULL");
             e.b->f("PageTitre")->setAsString("autre");
             expectConflict(*e.b->table, "conflit sur 'Ventes'");
             QVERIFY(e.stored("PageTitre").isNull());
         }},
        {"same change on both: no conflict", [](Env& e) {
             // Nothing is lost writing a value over itself: a title set to
             // the same text on both, from null, is accepted twice.
             e.a->f("Titre")->setAsString("");
             e.a->table->post();
             e.b->f("Titre")->setAsString("");
             e.b->f("MargeD")->setAsFloat(12);
             e.b->table->post();
             QCOMPARE(e.stored("Titre").toString(), QString(""));
             QVERIFY(!e.stored("Titre").isNull());
             QCOMPARE(e.stored("MargeD").toDouble(), 12.0);
         }},
        {"value given back unchanged is not written", [](Env& e) {
             // A window that sets every field on save leaves alone what it
             // did not change, even where another workstation changed it.
             e.a->f("MargeG")->setAsFloat(30);
             e.a->table->post();
             e.b->f("MargeG")->setAsFloat(10);   // B's value as read
             e.b->f("Titre")->setAsString("B");
             e.b->table->post();
             QCOMPARE(e.stored("MargeG").toDouble(), 30.0);
             QCOMPARE(e.stored("Titre").toString(), QString("B"));
         }},
        {"deleted elsewhere: record not found", [](Env& e) {
             e.a->table->remove();
             e.b->f("Titre")->setAsString("B");
             try {
                 e.b->table->post();
                 QFAIL("the save was accepted");
             } catch (const db::UpdateConflict&) {
                 QFAIL("a deleted row is not a conflict");
             } catch (const db::DbError& error) {
                 QCOMPARE(error.message(), db::msg::rowNotFound(0));
             }
             QCOMPARE(e.b->table->state(), db::Dataset::State::Edit);
             QCOMPARE(e.stored("COUNT(*)").toInt(), 0);
         }},
        {"own saves one after the other", [](Env& e) {
             for (const char* title : {"un", "deux", "trois"}) {
                 e.a->f("Titre")->setAsString(title);
                 e.a->table->post();
             }
             QCOMPARE(e.stored("Titre").toString(), QString("trois"));
         }},
        {"edit as read after closing", [](Env& e) {
             // B loads the row and closes, as the layout window does, then
             // saves later from the row as it loaded it.
             const db::Row loaded = e.b->table->currentRow();
             e.b->table->close();
             e.a->f("MargeG")->setAsFloat(40);
             e.a->table->post();
             e.b->table->open();
             e.b->table->editAsRead(loaded);
             QCOMPARE(e.b->f("MargeG")->asFloat(), 10.0);
             e.b->f("MargeG")->setAsFloat(15);
             expectConflict(*e.b->table, "conflit sur 'Ventes'");
             e.b->table->cancel();
             e.b->table->editAsRead(loaded);
             e.b->f("MargeG")->setAsFloat(10);
             e.b->f("Titre")->setAsString("mise en page de B");
             e.b->table->post();
             QCOMPARE(e.stored("MargeG").toDouble(), 40.0);
             QCOMPARE(e.stored("Titre").toString(), QString("mise en page de B"));
             // A row of another shape is refused before anything is written.
             db::Row wrong = loaded;
             wrong.removeLast();
             QVERIFY_THROWS_EXCEPTION(db::DbError, e.b->table->editAsRead(wrong));
         }},
    };
    return all;
}

} // namespace

class TestConcurrency : public QObject {
    Q_OBJECT
private slots:
    void twoStations_data();
    void twoStations();
    void dictionaryEntryInTwoWindows_data();
    void dictionaryEntryInTwoWindows();
    void sameValueConditions();
    void sameValue_data();
    void sameValue();
};

void TestConcurrency::twoStations_data()
{
    QTest::addColumn<int>("backend");
    QTest::addColumn<QString>("scenario");
    for (Backend b : fixtures::allBackends)
        for (const auto& [name, fn] : scenarios())
            QTest::newRow(qPrintable(fixtures::backendName(b) + ": " + name)) << int(b) << name;
}

void TestConcurrency::twoStations()
{
    QFETCH(int, backend);
    QFETCH(QString, scenario);
    fixtures::TempDatabase fixture{Backend(backend)};
    TABULON_CREATE_DB(fixture);
    QCOMPARE(fixture.execAside("INSERT INTO ParaReportSystem (Nom, MargeG, MargeD, Portrait) "
                               "VALUES ('Ventes', 10, 10, " + QString(backend == int(Backend::Sqlite) ? "1" : "true") + ")"),
             QString());
    Env e{Backend(backend), fixture.settings(), nullptr, nullptr, nullptr};
    try {
        e.checker = std::make_unique<db::Connection>(fixture.settings());
        e.checker->open();
        e.a = std::make_unique<Station>(fixture.settings(), "ParaReportSystem");
        e.b = std::make_unique<Station>(fixture.settings(), "ParaReportSystem");
        QCOMPARE(e.a->table->recordCount(), 1);
        QCOMPARE(e.b->table->recordCount(), 1);
        scenarios().at(scenario)(e);
    } catch (const common::Error& err) {
        QFAIL(qPrintable(QStringLiteral("unexpected error: ") + err.message()));
    }
}

void TestConcurrency::dictionaryEntryInTwoWindows_data()
{
    QTest::addColumn<int>("backend");
    QTest::newRow("SQLite") << int(Backend::Sqlite);
    QTest::newRow("PostgreSQL") << int(Backend::Postgres);
    QTest::newRow("ODBC") << int(Backend::Odbc);
}

void TestConcurrency::dictionaryEntryInTwoWindows()
{
    QFETCH(int, backend);
    fixtures::TempDatabase fixture{Backend(backend)};
    TABULON_CREATE_DB(fixture);
    QCOMPARE(fixture.execAside("INSERT INTO ParaMPD (Nom_table, Field_name, Titre, Field_len, Ordre) "
                               "VALUES ('clients', 'ville', 'Ville', 20, 1), ('clients', 'nom', 'Nom', 30, 2)"),
             QString());
    try {
        Station a(fixture.settings(), "ParaMPD"), b(fixture.settings(), "ParaMPD");
        for (Station* s : {&a, &b})
            s->table->setConflictMessage([](const db::Dataset& ds, const db::Row& asRead) {
                return ds.valueIn(asRead, "Nom_table").toString() + u'.' + ds.valueIn(asRead, "Field_name").toString();
            });
        QVERIFY(a.table->locate("Field_name", "ville"));
        QVERIFY(b.table->locate("Field_name", "ville"));
        a.f("Titre")->setAsString("Commune");
        a.table->post();
        // Another column of the same entry, and another entry: kept.
        b.f("Field_len")->setAsInteger(25);
        b.table->post();
        QVERIFY(b.table->locate("Field_name", "nom"));
        b.f("Titre")->setAsString("Raison sociale");
        b.table->post();
        // The same column of the same entry: refused, A's title stays.
        QVERIFY(b.table->locate("Field_name", "ville"));
        b.f("Titre")->setAsString("Localité");
        expectConflict(*b.table, "clients.ville");
        b.table->cancel();
        db::Query check(a.connection.get());
        check.addSql("SELECT Field_name, Titre, Field_len FROM ParaMPD ORDER BY Ordre");
        check.open();
        QCOMPARE(check.field(1)->asString(), QString("Commune"));
        QCOMPARE(check.field(2)->asInteger(), 25);
        check.next();
        QCOMPARE(check.field(1)->asString(), QString("Raison sociale"));
    } catch (const common::Error& err) {
        QFAIL(qPrintable(QStringLiteral("unexpected error: ") + err.message()));
    }
}

void TestConcurrency::sameValueConditions()
{
    db::SqliteDialect sqlite;
    db::PostgresDialect postgres;
    db::SqlServerDialect sqlServer;
    // Used twice per column written: the value as read, or the new value.
    QCOMPARE(sqlite.sameValueCondition("\"Titre\"", false), QString("\"Titre\" IS ?"));
    QCOMPARE(sqlite.sameValueCondition("\"Titre\"", true), QString("\"Titre\" IS ?"));
    QCOMPARE(postgres.sameValueCondition("\"titre\"", true), QString("\"titre\" IS NOT DISTINCT FROM ?"));
    QCOMPARE(sqlServer.sameValueCondition("[Titre]", false), QString("[Titre] = ?"));
    QCOMPARE(sqlServer.sameValueCondition("[Titre]", true), QString("[Titre] IS NULL"));
}

void TestConcurrency::sameValue_data()
{
    QTest::addColumn<QVariant>("a");
    QTest::addColumn<QVariant>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("null and null") << QVariant() << QVariant(QMetaType(QMetaType::QString)) << true;
    QTest::newRow("null and empty text") << QVariant() << QVariant(QString("")) << false;
    QTest::newRow("int and longlong") << QVariant(12) << QVariant(qlonglong(12)) << true;
    QTest::newRow("int and double") << QVariant(12) << QVariant(12.0) << true;
    QTest::newRow("close doubles") << QVariant(0.1 + 0.2) << QVariant(0.3) << false;
    QTest::newRow("bool and stored 1") << QVariant(true) << QVariant(qlonglong(1)) << true;
    QTest::newRow("bool and stored 0") << QVariant(true) << QVariant(0) << false;
    QTest::newRow("texts differ by case") << QVariant(QString("a")) << QVariant(QString("A")) << false;
    QTest::newRow("big integers") << QVariant(qlonglong(9007199254740993LL)) << QVariant(qlonglong(9007199254740992LL)) << false;
}

void TestConcurrency::sameValue()
{
    QFETCH(QVariant, a);
    QFETCH(QVariant, b);
    QFETCH(bool, same);
    QCOMPARE(db::RowWriter::sameValue(a, b), same);
    QCOMPARE(db::RowWriter::sameValue(b, a), same);
}

QTEST_GUILESS_MAIN(TestConcurrency)
#include "tst_concurrency.moc"
