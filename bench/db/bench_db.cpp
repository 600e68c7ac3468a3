// Data-access layer figures, each beside the same work done with plain Qt
// Sql in the same run (SQLite, WAL, in a temporary folder):
//  1. opening and fetching a 500-row x 15-column query;
//  2. 20,000 look-ups on two columns among 20,000 rows;
//  3. 20,000 append + post, one autocommitted insert each.
#include "db/Connection.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/Table.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>
#include <QVector>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Best of `runs` timings of fn, in milliseconds (the least disturbed run).
double bestOf(int runs, const std::function<void()>& fn)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        fn();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

void line(const char* what, double ours, double plain, const char* unit = "ms")
{
    std::printf("  %-46s ours %9.3f %s   plain Qt Sql %9.3f %s   ratio %.2f\n", what, ours, unit, plain, unit,
                plain > 0 ? ours / plain : 0.0);
}

void must(bool ok, const QSqlQuery& q)
{
    if (!ok) {
        std::fprintf(stderr, "SQL: %s\n", qPrintable(q.lastError().text()));
        std::exit(1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    {
        // Create the database file (a connection refuses a missing one).
        QSqlDatabase init = QSqlDatabase::addDatabase("QSQLITE", "init");
        init.setDatabaseName(dir.filePath("Bench"));
        init.open();
        QSqlQuery q(init);
        // WAL, as in every database Tabulon creates (a connection keeps the
        // file's own journal mode).
        must(q.exec("PRAGMA journal_mode=WAL"), q);
        must(q.exec("CREATE TABLE wide (ID INTEGER PRIMARY KEY AUTOINCREMENT, Nom VARCHAR(40), Prenom VARCHAR(30), "
                    "Ville VARCHAR(30), CodePostal CHAR(5), Email VARCHAR(60), Actif BOOLEAN, DateCreation DATETIME, "
                    "Solde DOUBLE, Quantite INTEGER, Prix DOUBLE, Remise DOUBLE, Code VARCHAR(10), Note INTEGER, "
                    "Commentaire VARCHAR(100))"), q);
        must(q.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
                    "INSERT INTO wide (Nom, Prenom, Ville, CodePostal, Email, Actif, DateCreation, Solde, Quantite, Prix, "
                    "Remise, Code, Note, Commentaire) SELECT 'Nom' || i, 'Prénom' || i, 'Ville' || (i % 40), '75001', "
                    "'x' || i || '@exemple.fr', i % 2, datetime('2024-01-01', '+' || i || ' days'), i * 1.5, i, i * 0.25, "
                    "0.1, 'C' || i, i % 20, 'commentaire ' || i FROM n"), q);
        must(q.exec("CREATE TABLE keys (ID INTEGER PRIMARY KEY AUTOINCREMENT, Nom_table VARCHAR(30), Field_name VARCHAR(30), Ordre INTEGER)"), q);
        must(q.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                    "INSERT INTO keys (Nom_table, Field_name, Ordre) SELECT 'table' || (i % 200), 'champ' || i, i FROM n"), q);
        must(q.exec("CREATE TABLE sink (ID INTEGER PRIMARY KEY AUTOINCREMENT, Nom_table VARCHAR(30), Field_name VARCHAR(30), Ordre INTEGER, Defaut BOOLEAN)"), q);
        must(q.exec("CREATE TABLE sink2 (ID INTEGER PRIMARY KEY AUTOINCREMENT, Nom_table VARCHAR(30), Field_name VARCHAR(30), Ordre INTEGER, Defaut BOOLEAN)"), q);
    }
    QSqlDatabase::removeDatabase("init");

    db::Connection connection({"QSQLITE", dir.path(), "Bench", {}, {}, 0, 15});
    connection.open();
    QSqlDatabase plain = connection.database();   // the same WAL connection for the plain figures

    std::printf("Data-access layer (SQLite, WAL)\n");

    // 1. Open + fetch 500 x 15.
    const int fetchRuns = 30;
    long sink = 0;
    const double oursFetch = bestOf(fetchRuns, [&] {
        db::Query q(&connection);
        q.addSql("SELECT * FROM wide");
        q.open();
        sink += q.recordCount();
    });
    const double plainFetch = bestOf(fetchRuns, [&] {
        QSqlQuery q(plain);
        q.setForwardOnly(true);
        q.exec("SELECT * FROM wide");
        const int n = q.record().count();
        QVector<QVector<QVariant>> rows;
        while (q.next()) {
            QVector<QVariant> row(n);
            for (int i = 0; i < n; ++i)
                row[i] = q.value(i);
            rows.push_back(std::move(row));
        }
        sink += rows.size();
    });
    line("open + fetch 500 rows x 15 columns", oursFetch, plainFetch);

    // 2. 20,000 locates on two columns among 20,000 rows.
    QVector<QPair<QString, QString>> wanted;
    QRandomGenerator rng(42);
    for (int i = 0; i < 20000; ++i) {
        const int k = 1 + rng.bounded(20000);
        wanted.append({QStringLiteral("table%1").arg(k % 200), QStringLiteral("champ%1").arg(k)});
    }
    db::Table keys(&connection);
    keys.setTableName("keys");
    keys.open();
    int found = 0;
    keys.locate("Nom_table;Field_name", QVariantList{wanted[0].first, wanted[0].second});   // builds the hash once
    const double oursLocate = bestOf(5, [&] {
        for (const auto& w : wanted)
            found += keys.locate("Nom_table;Field_name", QVariantList{w.first, w.second});
    });
    // Plain: one prepared SELECT per look-up (no index, as in the stored
    // tables); measured on the first 2,000 look-ups and scaled to 20,000.
    const double plainLocate = 10 * bestOf(1, [&] {
        QSqlQuery q(plain);
        q.setForwardOnly(true);
        q.prepare("SELECT ID FROM keys WHERE Nom_table = ? AND Field_name = ?");
        for (const auto& w : wanted.mid(0, 2000)) {
            q.bindValue(0, w.first);
            q.bindValue(1, w.second);
            q.exec();
            found += q.next();
        }
    });
    line("20,000 locates (two columns, 20,000 rows)", oursLocate, plainLocate);
    std::printf("  %-46s ours %9.0f /s    plain Qt Sql %9.0f /s   (plain: SELECT per look-up, scaled from 2,000)\n",
                "  look-ups per second", 20000 / (oursLocate / 1000), 20000 / (plainLocate / 1000));

    // 3. 20,000 append + post against plain prepared inserts (autocommit).
    db::Table out(&connection);
    out.setTableName("sink");
    out.open();
    auto oursRun = [&] {
        for (int i = 0; i < 20000; ++i) {
            out.append();
            out.fieldByName("Nom_table")->setAsString(QStringLiteral("table%1").arg(i % 200));
            out.fieldByName("Field_name")->setAsString(QStringLiteral("champ%1").arg(i));
            out.fieldByName("Ordre")->setAsInteger(i);
            out.fieldByName("Defaut")->setAsBoolean(i % 2);
            out.post();
        }
    };
    auto plainRun = [&] {
        QSqlQuery q(plain);
        q.prepare("INSERT INTO sink2 (Nom_table, Field_name, Ordre, Defaut) VALUES (?, ?, ?, ?)");
        for (int i = 0; i < 20000; ++i) {
            q.bindValue(0, QStringLiteral("table%1").arg(i % 200));
            q.bindValue(1, QStringLiteral("champ%1").arg(i));
            q.bindValue(2, i);
            q.bindValue(3, i % 2);
            q.exec();
        }
    };
    // Alternated, best of two each, so that neither gains from running
    // after the other's WAL checkpoints.
    double oursInsert = 1e300, plainInsert = 1e300;
    for (int round = 0; round < 2; ++round) {
        plainInsert = std::min(plainInsert, bestOf(1, plainRun));
        oursInsert = std::min(oursInsert, bestOf(1, oursRun));
    }
    line("20,000 append + post (one insert each)", oursInsert, plainInsert);

    std::printf("  (checks: %ld rows fetched, %d found, %d rows appended in two rounds)\n", sink, found, out.recordCount());
    return 0;
}
