// Reading a report's statement again, forward, as printing and the preview
// do: the count the report prints is the number of rows the statement gives,
// whatever the statement, and the rows come back whole and in order however
// they are fetched, on SQLite and PostgreSQL, with other statements run on
// the same connection while a reading is under way.
#include "DbFixtures.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/StatementReader.h"

#include <QtTest/QtTest>
#include <memory>

using fixtures::Backend;

namespace {

constexpr int Batch = db::StatementReader::CursorBatchRows;

// Table "lignes" of `rows` rows: N from 1 to rows, in order, and a town, a
// fifth each, every seventh one null.
QStringList linesTable(Backend backend, int rows)
{
    const QString town = QStringLiteral(
        "CASE WHEN i % 7 = 0 THEN NULL WHEN i % 5 = 0 THEN 'Lyon' WHEN i % 5 = 1 THEN 'Nantes' "
        "WHEN i % 5 = 2 THEN 'Paris' WHEN i % 5 = 3 THEN 'Lille' ELSE 'Brest' END");
    const QString insert =
        backend == Backend::Postgres
            ? QStringLiteral("INSERT INTO lignes SELECT i, %1 FROM generate_series(1, %2) AS n(i)").arg(town).arg(rows)
            : QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                             "INSERT INTO lignes SELECT i, %1 FROM n")
                  .arg(town)
                  .arg(rows);
    return {QStringLiteral("CREATE TABLE lignes (N INTEGER, Ville VARCHAR(20))"), insert};
}

// The same and an empty table "journal" to write into.
QStringList linesAndJournal(Backend backend, int rows)
{
    return linesTable(backend, rows) << QStringLiteral("CREATE TABLE journal (Texte VARCHAR(20))");
}

// A report query over `lines` (user text, read only), telling rows left
// out by its TOP as the layout window's query does.
std::unique_ptr<db::Query> reportQuery(db::Connection& connection, const QStringList& lines)
{
    auto query = std::make_unique<db::Query>(&connection);
    query->setSql(lines);
    query->setReadOnlyStatement(true);
    query->setDetectRowsLeftOut(true);
    query->setFetchAll(false);
    return query;
}

// Writes a row into the empty table "journal" on `connection`, then tells
// whether another connection sees it at once: the write ran in no
// transaction left open on `connection`.
bool writeIsSeenElsewhere(db::Connection& connection, fixtures::TempDatabase& fixture)
{
    if (connection.exec(QStringLiteral("INSERT INTO journal (Texte) VALUES ('imprimé')")) != 1)
        return false;
    db::Connection other(fixture.settings());
    other.open();
    db::Query journal(&other);
    journal.setSql({QStringLiteral("SELECT count(*) FROM journal")});
    journal.open();
    return journal.field(0)->asInteger() == 1;
}

// Rows a reader gives from where it is to its end.
qint64 readToEnd(db::StatementReader& reader)
{
    qint64 rows = 0;
    while (reader.next())
        ++rows;
    return rows;
}

} // namespace

class TestStatementReading : public QObject {
    Q_OBJECT
private slots:
    void countIsExact_data();
    void countIsExact();
    void rowsComeBackAcrossBatches_data();
    void rowsComeBackAcrossBatches();
    void otherStatementsRunDuringAReading_data();
    void otherStatementsRunDuringAReading();
    void failingStatementLeavesConnectionUsable_data();
    void failingStatementLeavesConnectionUsable();
};

void TestStatementReading::countIsExact_data()
{
    QTest::addColumn<int>("backend");
    QTest::addColumn<QStringList>("statement");
    QTest::addColumn<qint64>("rows");
    QTest::addColumn<bool>("leftOut");
    constexpr qint64 all = 500;
    for (Backend b : {Backend::Sqlite, Backend::Postgres}) {
        const QByteArray name = fixtures::backendName(b).toUtf8() + ": ";
        const int backend = int(b);
        QTest::newRow(name + "whole table") << backend << QStringList{"Select * ", "From lignes"} << all << false;
        QTest::newRow(name + "where") << backend << QStringList{"Select * ", "From lignes", "Where Ville = 'Lyon'"}
                                      << qint64(all / 5 - all / 35) << false;
        QTest::newRow(name + "where and order by")
            << backend << QStringList{"Select * ", "From lignes", "Where N > 100 Order by Ville, N desc"}
            << qint64(all - 100) << false;
        QTest::newRow(name + "null test") << backend << QStringList{"Select * ", "From lignes", "Where Ville is null"}
                                          << qint64(all / 7) << false;
        QTest::newRow(name + "distinct") << backend << QStringList{"Select distinct Ville ", "From lignes"}
                                         << qint64(6) << false;
        QTest::newRow(name + "group by")
            << backend << QStringList{"Select Ville, count(*) AS Nb ", "From lignes", "Where Ville is not null",
                                      "Group by Ville Having count(*) > 0"}
            << qint64(5) << false;
        QTest::newRow(name + "union all")
            << backend << QStringList{"Select N ", "From lignes Where N <= 10 Union all Select N From lignes"}
            << qint64(all + 10) << false;
        QTest::newRow(name + "join")
            << backend << QStringList{"Select a.N ", "From lignes a Join lignes b On b.N = a.N + 1"}
            << qint64(all - 1) << false;
        QTest::newRow(name + "top n leaves rows out")
            << backend << QStringList{"Select top 120 * ", "From lignes", "Where N > 10"} << qint64(120) << true;
        QTest::newRow(name + "top n above the rows")
            << backend << QStringList{"Select top 900 * ", "From lignes", "Where N > 10"} << qint64(all - 10) << false;
        QTest::newRow(name + "top n, exactly the rows")
            << backend << QStringList{"Select top 490 * ", "From lignes", "Where N > 10"} << qint64(all - 10) << false;
        QTest::newRow(name + "ends with a comment")
            << backend << QStringList{"Select * ", "From lignes", "Where N <= 30 -- les premières"} << qint64(30)
            << false;
        QTest::newRow(name + "ends with a semicolon")
            << backend << QStringList{"Select * ", "From lignes", "Where N <= 40; "} << qint64(40) << false;
        QTest::newRow(name + "no row") << backend << QStringList{"Select * ", "From lignes", "Where N < 0"}
                                       << qint64(0) << false;
    }
}

// "Nb :" is counted by the database over the report's statement: it is the
// number of rows the statement gives when read, for any statement a
// definition can hold, and with a TOP it is at most the TOP and says whether
// rows were left out.
void TestStatementReading::countIsExact()
{
    QFETCH(int, backend);
    QFETCH(QStringList, statement);
    QFETCH(qint64, rows);
    QFETCH(bool, leftOut);
    fixtures::TempDatabase fixture{Backend(backend)};
    if (!fixtures::createWith(fixture, linesTable(Backend(backend), 500)))
        return;
    db::Connection connection(fixture.settings());
    connection.open();
    auto query = reportQuery(connection, statement);
    query->open();

    bool cut = !leftOut;
    const qint64 counted = query->countStatementRows(&cut);
    const std::unique_ptr<db::StatementReader> reader = query->readStatementAgain();
    const qint64 read = readToEnd(*reader);
    QCOMPARE(read, rows);
    QCOMPARE(reader->rowsLeftOut(), leftOut);
    // Counted by the database, not by reading the rows.
    QCOMPARE(counted, rows);
    QCOMPARE(cut, leftOut);
}

void TestStatementReading::rowsComeBackAcrossBatches_data()
{
    QTest::addColumn<int>("backend");
    QTest::addColumn<int>("tableRows");
    QTest::addColumn<int>("top");   // 0: no TOP
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("leftOut");
    for (Backend b : {Backend::Sqlite, Backend::Postgres}) {
        const QByteArray name = fixtures::backendName(b).toUtf8() + ": ";
        const int backend = int(b);
        QTest::newRow(name + "fewer rows than a batch") << backend << Batch - 1 << 0 << Batch - 1 << false;
        QTest::newRow(name + "last batch part full") << backend << 2 * Batch + 7 << 0 << 2 * Batch + 7 << false;
        QTest::newRow(name + "last batch full") << backend << 2 * Batch << 0 << 2 * Batch << false;
        QTest::newRow(name + "top inside the second batch")
            << backend << 2 * Batch + 7 << Batch + 5 << Batch + 5 << true;
        QTest::newRow(name + "top at the end of a batch") << backend << 2 * Batch + 7 << Batch << Batch << true;
        QTest::newRow(name + "top past the rows") << backend << Batch + 3 << 3 * Batch << Batch + 3 << false;
    }
}

// Printing reads a statement of any size a batch at a time where the
// database keeps the rows for us: every row comes back once, in order,
// whole, and the rows left out by a TOP are told, wherever the batches end.
void TestStatementReading::rowsComeBackAcrossBatches()
{
    QFETCH(int, backend);
    QFETCH(int, tableRows);
    QFETCH(int, top);
    QFETCH(int, rows);
    QFETCH(bool, leftOut);
    fixtures::TempDatabase fixture{Backend(backend)};
    if (!fixtures::createWith(fixture, linesTable(Backend(backend), tableRows)))
        return;
    db::Connection connection(fixture.settings());
    connection.open();
    auto query = reportQuery(connection, {top > 0 ? QStringLiteral("Select top %1 * ").arg(top)
                                                  : QStringLiteral("Select * "),
                                          QStringLiteral("From lignes"), QStringLiteral("Order by N")});
    query->open();

    const std::unique_ptr<db::StatementReader> reader = query->readStatementAgain();
    const int n = query->fieldByName(QStringLiteral("N"))->index();
    const int town = query->fieldByName(QStringLiteral("Ville"))->index();
    qint64 read = 0;
    while (reader->next()) {
        ++read;
        QCOMPARE(reader->value(n).toLongLong(), read);
        QCOMPARE(reader->value(town).isNull(), read % 7 == 0);
    }
    QCOMPARE(read, qint64(rows));
    QCOMPARE(reader->rowsRead(), qint64(rows));
    QCOMPARE(reader->rowsLeftOut(), leftOut);
    QVERIFY(!reader->next());

    // The dataset's own rows, fetched a chunk at a time, are the same.
    query->fetchRemaining();
    QCOMPARE(query->recordCount(), rows);
    QCOMPARE(query->rowsLeftOut(), leftOut);
    QCOMPARE(query->valueAt(rows - 1, n).toLongLong(), qint64(rows));
}

void TestStatementReading::otherStatementsRunDuringAReading_data()
{
    QTest::addColumn<int>("backend");
    QTest::newRow("sqlite") << int(Backend::Sqlite);
    QTest::newRow("postgres") << int(Backend::Postgres);
}

// While a report is being read (a print under way, a preview that keeps its
// reader between two pages), the same connection runs other statements: a
// second reading, the dataset's next chunk and a write, which is stored at
// once for everybody; the reading then goes on where it was. A reading
// dropped half-way leaves nothing behind on the server.
void TestStatementReading::otherStatementsRunDuringAReading()
{
    QFETCH(int, backend);
    fixtures::TempDatabase fixture{Backend(backend)};
    if (!fixtures::createWith(fixture, linesAndJournal(Backend(backend), 2 * Batch + 7)))
        return;
    db::Connection connection(fixture.settings());
    connection.open();
    auto query = reportQuery(connection, {QStringLiteral("Select * "), QStringLiteral("From lignes"),
                                          QStringLiteral("Order by N")});
    query->open();
    const int n = query->fieldByName(QStringLiteral("N"))->index();
    QCOMPARE(query->recordCount(), int(db::Dataset::ChunkSize));

    // Given a reading past its first batch,
    std::unique_ptr<db::StatementReader> first = query->readStatementAgain();
    for (int i = 0; i < Batch + 1; ++i)
        QVERIFY(first->next());
    QCOMPARE(first->value(n).toLongLong(), qint64(Batch + 1));

    // when a second reading runs to its end, the dataset fetches its next
    // chunk and a row is written on the same connection,
    {
        const std::unique_ptr<db::StatementReader> second = query->readStatementAgain();
        QCOMPARE(readToEnd(*second), qint64(2 * Batch + 7));
    }
    query->fetchNextChunk();
    QCOMPARE(query->recordCount(), 2 * int(db::Dataset::ChunkSize));
    QCOMPARE(query->valueAt(2 * db::Dataset::ChunkSize - 1, n).toLongLong(), qint64(2 * db::Dataset::ChunkSize));
    // then the write is stored for every other connection at once,
    QVERIFY(writeIsSeenElsewhere(connection, fixture));
    // and the first reading goes on with the next row.
    QVERIFY(first->next());
    QCOMPARE(first->value(n).toLongLong(), qint64(Batch + 2));
    QCOMPARE(readToEnd(*first) + Batch + 2, qint64(2 * Batch + 7));

    // A reading dropped half-way leaves no cursor open on the server.
    std::unique_ptr<db::StatementReader> dropped = query->readStatementAgain();
    QVERIFY(dropped->next());
    dropped.reset();
    query->close();
    if (Backend(backend) == Backend::Postgres) {
        db::Query cursors(&connection);
        cursors.setSql({QStringLiteral("SELECT count(*) FROM pg_cursors")});
        cursors.open();
        QCOMPARE(cursors.field(0)->asInteger(), 0);
    }
}

void TestStatementReading::failingStatementLeavesConnectionUsable_data()
{
    QTest::addColumn<int>("backend");
    QTest::addColumn<QString>("where");
    QTest::newRow("sqlite: unknown column") << int(Backend::Sqlite) << "Inconnue = 1";
    QTest::newRow("postgres: unknown column") << int(Backend::Postgres) << "Inconnue = 1";
    // Fails only once rows are produced, after the statement was accepted.
    QTest::newRow("postgres: division by zero while reading") << int(Backend::Postgres) << "N / (N - N) = 1";
}

// A report whose statement fails raises a DbError and leaves the connection
// as it was: no transaction left open, the next write stored for everybody.
void TestStatementReading::failingStatementLeavesConnectionUsable()
{
    QFETCH(int, backend);
    QFETCH(QString, where);
    fixtures::TempDatabase fixture{Backend(backend)};
    if (!fixtures::createWith(fixture, linesAndJournal(Backend(backend), 10)))
        return;
    db::Connection connection(fixture.settings());
    connection.open();
    auto query = reportQuery(connection, {QStringLiteral("Select * "), QStringLiteral("From lignes"),
                                          QStringLiteral("Where ") + where});
    QVERIFY_THROWS_EXCEPTION(db::DbError, query->open());
    QVERIFY(!query->isActive());

    QVERIFY(writeIsSeenElsewhere(connection, fixture));
}

QTEST_GUILESS_MAIN(TestStatementReading)
#include "tst_statementreading.moc"
