// Data safety of the database layer, against real SQLite files (and a second
// process using them) and a real PostgreSQL server: the program never drops
// its own SQLite locks nor writes over the database, connecting leaves the
// user's file as it is, a read-only file opens read-only, a report's query is
// one statement that changes nothing, and failures read as French messages
// that say what to do.
#include "DbFixtures.h"
#include "ScriptedDialogs.h"

#include "app/MainForm.h"
#include "app/PlacementStore.h"
#include "common/Errors.h"
#include "common/FileDialog.h"
#include "common/ProtectedFiles.h"
#include "data/DataReport.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/ErrorTranslator.h"
#include "db/Field.h"
#include "db/Odbc.h"
#include "db/Query.h"
#include "db/SqlDialect.h"
#include "db/StatementGuard.h"
#include "db/Table.h"
#include "report/PreviewWindow.h"
#include "report/ReportEngine.h"
#include "report/RowSource.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QComboBox>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest/QtTest>

#include <unistd.h>

using fixtures::Backend;

namespace {

// Runs the sqlite3 command on `path` in a process of its own: it opens the
// database, runs `sql` and closes it. Returns its output, trimmed.
QString sqlite3(const QString& path, const QString& sql, QString* error = nullptr)
{
    // Starts the sqlite3 command-line shell and passes the database path and the SQL as arguments.
    // The shell runs the SQL and exits, so each call is a separate process that opens and closes
    // the file, as another program would.
    QProcess p;
    // "-bail" stops at the first failing statement. The ".timeout 5000" command, run before the
    // SQL, makes the shell wait up to 5 s for a lock instead of failing at once with "database is
    // locked".
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), QStringLiteral("-cmd"),
                                        QStringLiteral(".timeout 5000"), path, sql});
    // Waits up to 30 s. Both streams are read after this, whether or not the process has ended.
    p.waitForFinished(30000);
    // Standard error is kept apart from the output, so a caller can check that it is empty and
    // know the shell met no error.
    if (error)
        *error = QString::fromUtf8(p.readAllStandardError()).trimmed();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Returns the SHA-256 of the whole file content, used to show that a file was not changed. A file
// that cannot be opened gives an empty array, so two missing files compare equal.
QByteArray digest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Hashing the full content catches any changed byte, whatever the file's modification time
    // says.
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// For SQLite settings, "server" holds the folder and "database" the file name. Joining them gives
// the path the sqlite3 shell and the hashes work on.
QString databaseFile(const fixtures::TempDatabase& fixture)
{
    // For example, server "/tmp/x" and database "Test" give "/tmp/x/Test".
    return QDir(fixture.settings().server).filePath(fixture.settings().database);
}

// The report data query as the layout window builds it.
void setReportQuery(db::Query& q, const QString& from, const QString& where = {})
{
    // The query is written in T-SQL form ("top 500"). Other dialects rewrite it: the server texts
    // in translatedMessages mention "LIMIT 500".
    QStringList lines{QStringLiteral("Select top 500 * "), QStringLiteral("From ") + from};
    // An empty WHERE text adds no line, so the statement then has two lines.
    if (!where.isEmpty())
        lines << QStringLiteral("Where ") + where;
    // Each list entry becomes one line of the statement.
    q.setSql(lines);
    // Marks the query as a report read. The tests below show this makes open() refuse several
    // statements and, where the backend allows it, any write.
    q.setReadOnlyStatement(true);
}

// Two user tables for the report cases.
const QStringList kTownTables = {
    QStringLiteral("CREATE TABLE villes (Nom VARCHAR(30))"),
    QStringLiteral("INSERT INTO villes (Nom) VALUES ('Lyon')"),
    QStringLiteral("INSERT INTO villes (Nom) VALUES ('Nantes')"),
    QStringLiteral("CREATE TABLE clients (Nom VARCHAR(30), Ville VARCHAR(30))"),
    QStringLiteral("INSERT INTO clients (Nom, Ville) VALUES ('Durand', 'Lyon')"),
};

// Chattr +i makes a file unwritable even for root (access(W_OK) fails), which
// is what a read-only mount or a file of another user gives a normal user.
bool setImmutable(const QString& path, bool on)
{
    // chattr sets or clears the immutable flag. It needs a file system that supports the flag, and
    // the rights to set it.
    QProcess p;
    p.start(QStringLiteral("chattr"), {on ? QStringLiteral("+i") : QStringLiteral("-i"), path});
    // True only if chattr ended within 10 s, on its own, with exit code 0. Callers skip the case
    // otherwise.
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

// Each private slot is one Qt Test case, and each "_data" slot feeds the rows of the case with the
// same name. They run against temporary databases from the fixtures, plus the sqlite3 shell for
// SQLite.
class TestDbSafety : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void fileDialogKeepsDatabaseLocks_data();
    void fileDialogKeepsDatabaseLocks();
    void fileDialogShowsOnlyFilteredFiles();
    void saveDialogSuffixFollowsType_data();
    void saveDialogSuffixFollowsType();
    void pdfNeverOverwritesDatabase_data();
    void pdfNeverOverwritesDatabase();
    void previewExportRefusesDatabase();
    void connectingKeepsJournalMode();
    void readOnlyFile_data();
    void readOnlyFile();
    void walInUnwritableFolder();
    void reportQueryChangesNothing_data();
    void reportQueryChangesNothing();
    void previewOfWritingDefinition_data();
    void previewOfWritingDefinition();
    void scanStatements_data();
    void scanStatements();
    void sqlServerRefusesWrites_data();
    void sqlServerRefusesWrites();
    void realErrorMessages_data();
    void realErrorMessages();
    void classifiedErrors_data();
    void classifiedErrors();
    void translatedMessages_data();
    void translatedMessages();
};

void TestDbSafety::initTestCase()
{
    // Most cases drive the sqlite3 shell through the helper above. Without it they would fail in
    // misleading ways, so the whole run stops here.
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        QFAIL("the sqlite3 command is missing (scripts/setup.sh installs it)");
}

void TestDbSafety::fileDialogKeepsDatabaseLocks_data()
{
    // "export" builds the program's save dialog; any other value builds a print dialog.
    QTest::addColumn<QString>("kind");
    // The preview's "Exporter en PDF" dialog, opened in the database's folder.
    QTest::newRow("export dialog") << "export";
    // The print dialog: its file-name completer lists the home folder, here
    // the database's folder.
    QTest::newRow("print dialog") << "print";
}

void TestDbSafety::fileDialogKeepsDatabaseLocks()
{
    QFETCH(QString, kind);
    // The database is in WAL mode, as every database Tabulon creates; the
    // program has it open and has read it.
    fixtures::TempDatabase fixture{Backend::Sqlite};
    // Creates the fixture database; the ParaMPD table written below comes from it.
    TABULON_CREATE_DB(fixture);
    const QString path = databaseFile(fixture);
    // The mode is read from a separate process, so it is the mode stored in the file, not a
    // setting of the program's connection.
    QCOMPARE(sqlite3(path, "PRAGMA journal_mode"), QString("wal"));
    auto connection = std::make_unique<db::Connection>(fixture.settings());
    connection->open();
    // A write while the connection is open guarantees that a -wal file exists, which the next line
    // checks.
    connection->exec("INSERT INTO ParaMPD (Nom_table, Field_name) VALUES ('avant', 'x')");
    QVERIFY(QFile::exists(path + "-wal"));

    // The dialog lists the database's folder (its files without a known
    // suffix included) and stays open.
    QPrinter printer;
    // Both dialog kinds are held as QDialog so the rest of the test runs the same for each row.
    std::unique_ptr<QDialog> dialog;
    if (kind == "export") {
        dialog.reset(common::makeSaveFileDialog(nullptr, "Exporter en PDF", "Documents PDF (*.pdf)", "pdf",
                                                fixture.settings().server));
    } else {
        // The print dialog reads HOME when it is built. HOME is pointed at the database folder
        // around the constructor only, then restored, so later code sees the real value.
        const QByteArray home = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(fixture.settings().server));
        auto* print = new QPrintDialog(&printer);
        common::makePrintDialogSafe(*print);
        dialog.reset(print);
        qputenv("HOME", home);
    }
    // Only the non-native Qt dialog has a QFileSystemModel child. Finding it proves the dialog
    // really lists files through Qt.
    auto* model = dialog->findChild<QFileSystemModel*>();
    QVERIFY(model);
    // The spy is attached before show() so the first "directoryLoaded" is not missed.
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    // Waits up to 10 s for the folder to be listed.
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 10000);
    QTest::qWait(1000);   // the file-information thread answers for each file

    // Another process opens and closes the database: it must not find
    // itself the last user (which would remove the program's -wal and -shm).
    QString error;
    // Run while the dialog is still open, so any handle the dialog's file thread holds on the
    // database is still there. The empty error stream shows the shell met no lock or I/O error.
    QCOMPARE(sqlite3(path, "SELECT count(*) FROM ParaMPD WHERE Nom_table = 'avant'", &error), QString("1"));
    QCOMPARE(error, QString());

    // A post of the program is seen by the other process...
    connection->exec("INSERT INTO ParaMPD (Nom_table, Field_name) VALUES ('programme', 'x')");
    // Shows that the other process reads the program's latest write, which is still in the -wal.
    QCOMPARE(sqlite3(path, "SELECT count(*) FROM ParaMPD WHERE Nom_table = 'programme'"), QString("1"));
    // ...and a write of the other process survives the program's close.
    sqlite3(path, "INSERT INTO ParaMPD (Nom_table, Field_name) VALUES ('autre', 'x')", &error);
    QCOMPARE(error, QString());
    // The dialog is destroyed before the program's last write and its close. The final check then
    // covers everything that happened while the dialog existed.
    dialog.reset();
    connection->exec("INSERT INTO ParaMPD (Nom_table, Field_name) VALUES ('programme2', 'x')");
    // Closing the program's connection is the last close of the file, so the -wal content must be
    // kept, not lost.
    connection.reset();
    // Ordering by ID gives the order of insertion. All four rows, from both processes, must be
    // there: "avant,programme,autre,programme2".
    QCOMPARE(sqlite3(path, "SELECT group_concat(Nom_table, ',') FROM (SELECT Nom_table FROM ParaMPD ORDER BY ID)"),
             QString("avant,programme,autre,programme2"));
    // SQLite's integrity check prints "ok" only when it finds no damage in the file.
    QCOMPARE(sqlite3(path, "PRAGMA integrity_check"), QString("ok"));
}

void TestDbSafety::saveDialogSuffixFollowsType_data()
{
    // Row 0 is the Excel type, row 1 the CSV type, following the filter string built in the test.
    QTest::addColumn<int>("type");       // the row chosen in the dialog's type list
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    // With no suffix typed and the first type chosen, the default suffix "xlsx" applies: "rapport"
    // becomes "rapport.xlsx".
    QTest::newRow("first type") << 0 << "rapport" << "rapport.xlsx";
    // With the CSV type chosen, the same typed name becomes "rapport.csv".
    QTest::newRow("second type chosen") << 1 << "rapport" << "rapport.csv";
    // A name that already has a suffix is kept as typed, even when it differs from the chosen
    // type.
    QTest::newRow("second type, name with its own suffix") << 1 << "rapport.xlsx" << "rapport.xlsx";
}

// A name typed without a suffix takes the suffix of the type chosen in the
// list, so that choosing "Fichiers CSV" writes a CSV file.
void TestDbSafety::saveDialogSuffixFollowsType()
{
    QFETCH(int, type);
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    QTemporaryDir dir;
    std::unique_ptr<QFileDialog> dialog(common::makeSaveFileDialog(
        nullptr, "Exporter vers Excel", "Classeurs Excel (*.xlsx);;Fichiers CSV (*.csv)", "xlsx", dir.path()));
    dialog->show();
    auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
    QVERIFY(types);
    // Exactly the two types of the filter string must appear in the list.
    QCOMPARE(types->count(), 2);
    // What a choice in the list sends.
    types->setCurrentIndex(type);
    // QComboBox::setCurrentIndex does not emit "activated", which Qt emits only for a user's
    // choice. Both signals are therefore sent by hand, as a real selection would.
    emit types->activated(type);
    emit types->textActivated(types->itemText(type));
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    QVERIFY(name);
    name->setText(typed);
    // selectedFiles() resolves the typed name against the chosen type. value(0) gives an empty
    // string if nothing is selected, which then fails the comparison.
    QCOMPARE(QFileInfo(dialog->selectedFiles().value(0)).fileName(), saved);
}

void TestDbSafety::fileDialogShowsOnlyFilteredFiles()
{
    QTemporaryDir dir;
    // Every file starts with the SQLite header text. A type guess made from the content would see
    // a database in each, so the checks below show that only the names count.
    for (const char* name : {"Base", "Base-wal", "rapport.pdf", "notes.txt"}) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("SQLite format 3");
    }
    // A subfolder is created to show that folders stay listed under a file filter.
    QVERIFY(QDir(dir.path()).mkdir("sous-dossier"));
    std::unique_ptr<QFileDialog> dialog(
        common::makeSaveFileDialog(nullptr, "Exporter en PDF", "Documents PDF (*.pdf)", "pdf", dir.path()));
    // The non-native dialog is needed for the model and icon provider checks that follow.
    QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
    // The dialog must use the shared provider instance, which gives types from names alone.
    QCOMPARE(dialog->iconProvider(), static_cast<QAbstractFileIconProvider*>(common::TypeOnlyIconProvider::instance()));
    auto* model = dialog->findChild<QFileSystemModel*>();
    QVERIFY(model);
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    dialog->show();
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 10000);
    // Asking for the index also starts the model loading the folder, if it has not already.
    const QModelIndex root = model->index(dir.path());
    // Of the four files, only "rapport.pdf" matches "*.pdf". Adding the folder gives 2 rows;
    // "Base", "Base-wal" and "notes.txt" are hidden.
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(root), 2, 10000);
    QStringList shown;
    for (int i = 0; i < model->rowCount(root); ++i)
        shown << model->fileName(model->index(i, 0, root));
    // The model's row order is not fixed, so the names are sorted before comparing.
    shown.sort();
    QCOMPARE(shown, QStringList({"rapport.pdf", "sous-dossier"}));
    // Type names come from the name alone.
    const common::TypeOnlyIconProvider& icons = *common::TypeOnlyIconProvider::instance();
    // "Base" has no suffix and gets the generic type, even though it holds the SQLite header.
    QCOMPARE(icons.type(QFileInfo(dir.filePath("Base"))), QString("Fichier"));
    QCOMPARE(icons.type(QFileInfo(dir.filePath("rapport.pdf"))), QString("Fichier PDF"));
    QCOMPARE(icons.type(QFileInfo(dir.filePath("sous-dossier"))), QString("Dossier"));
}

void TestDbSafety::pdfNeverOverwritesDatabase_data()
{
    // Each target resolves to the database, one of its companion files, or a new file beside it.
    QTest::addColumn<QString>("target");   // relative to the database's folder
    QTest::addColumn<bool>("refused");
    QTest::newRow("the database") << "Test" << true;
    // Resolves to "Test" only if "sous" exists, which is why the folder is created below.
    QTest::newRow("another spelling") << "./sous/../Test" << true;
    QTest::newRow("a link to it") << "lien" << true;
    // A hard link shares the database's inode under another name, so a comparison of paths alone
    // would not catch it.
    QTest::newRow("a hard link to it") << "lien-dur" << true;
    QTest::newRow("its WAL") << "Test-wal" << true;
    QTest::newRow("its shared memory") << "Test-shm" << true;
    QTest::newRow("its rollback journal") << "Test-journal" << true;
    // The only row where the export must succeed.
    QTest::newRow("a PDF beside it") << "Test.pdf" << false;
}

void TestDbSafety::pdfNeverOverwritesDatabase()
{
    QFETCH(QString, target);
    QFETCH(bool, refused);
    fixtures::TempDatabase fixture{Backend::Sqlite};
    TABULON_CREATE_DB(fixture);
    const QDir folder(fixture.settings().server);
    // Needed so that "./sous/../Test" names an existing path and resolves to the database.
    QVERIFY(folder.mkdir("sous"));
    QVERIFY(QFile::link(folder.filePath("Test"), folder.filePath("lien")));
    // POSIX link() returns 0 on success; the hard link must exist for its row to mean anything.
    QVERIFY(::link(QFile::encodeName(folder.filePath("Test")).constData(),
                   QFile::encodeName(folder.filePath("lien-dur")).constData()) == 0);
    db::Connection connection(fixture.settings());
    connection.open();
    // A write while connected makes sure the -wal holds content, so its hash would change if it
    // were overwritten.
    connection.exec("INSERT INTO ParaMPD (Nom_table) VALUES ('gardé')");
    // Hashes are taken after the write and before the export. A refused export must leave both
    // files byte for byte as they were.
    const QByteArray before = digest(folder.filePath("Test"));
    const QByteArray walBefore = digest(folder.filePath("Test-wal"));

    // One column and one row are enough for a PDF; only the target path matters here.
    report::MemoryRowSource rows({"Nom"}, {{QVariant("a")}});
    report::ReportEngine engine;
    engine.setRows(&rows);
    const QString path = folder.filePath(target);
    if (refused) {
        try {
            engine.exportPdf(path);
            QFAIL("the PDF was written over the database");
        } catch (const common::Error& error) {
            // The message must say that the file is the open database.
            QVERIFY2(error.message().contains("base de données ouverte"), qPrintable(error.message()));
            // The message must also tell the user to choose another name.
            QVERIFY2(error.message().contains("Choisissez un autre nom"), qPrintable(error.message()));
        }
        QCOMPARE(digest(folder.filePath("Test")), before);
        QCOMPARE(digest(folder.filePath("Test-wal")), walBefore);
    } else {
        // For the PDF beside the database, the export must succeed and write a non-empty file.
        QVERIFY(engine.exportPdf(path));
        QVERIFY(QFileInfo(path).size() > 0);
    }
    // Once the connection is closed the file is no longer guarded.
    connection.close();
    // Protection ends with the connection, so after close() the same file is no longer listed as
    // protected.
    QVERIFY(!common::isProtectedFile(folder.filePath("Test")));
    // The file is still a readable database afterwards: the test expects the fixture's aside query
    // to return an empty string.
    QCOMPARE(fixture.execAside("SELECT count(*) FROM ParaMPD"), QString());
}

void TestDbSafety::previewExportRefusesDatabase()
{
    // Given the program connected to a database whose file name ends in
    // ".pdf" (the preview adds ".pdf" to any other name) and a report
    // previewed,
    QTemporaryDir dir;
    // The file name ends in ".pdf" so the preview keeps the chosen name as it is and would write
    // to the database itself.
    const QString path = dir.filePath("Comptes.pdf");
    QString error;
    // The database is made in WAL mode by the shell; with "-bail" any failure ends up in "error",
    // which must be empty.
    sqlite3(path, "PRAGMA journal_mode=WAL; CREATE TABLE t (x INTEGER); INSERT INTO t VALUES (1);", &error);
    QCOMPARE(error, QString());
    // The settings list the driver, the folder and the file name, in that order.
    db::Connection connection({"QSQLITE", dir.path(), "Comptes.pdf"});
    connection.open();
    const QByteArray before = digest(path);
    report::MemoryRowSource rows({"Nom"}, {{QVariant("a")}});
    report::ReportEngine engine;
    engine.setRows(&rows);
    // The seam is built before the window. Its recorded titles, errors and messages, and its
    // preset file answer, show that the window's dialogs went through it.
    ScriptedDialogs seam;
    report::PreviewWindow window(engine);
    // The export button is found by its object name; the test clicks it as a user would.
    auto* exportButton = window.findChild<QToolButton*>("BtnExportPdf");
    QVERIFY(exportButton);
    // when the user picks the database file in "Exporter en PDF",
    seam.saveFileAnswer = path;
    exportButton->click();
    // then the dialog went through the seam, a French error is shown and the
    // database is as it was;
    QCOMPARE(seam.saveFileTitles, QStringList({"Exporter en PDF"}));
    // Exactly one error is recorded for the refused export.
    QCOMPARE(seam.errors.size(), 1);
    QVERIFY2(seam.errors.first().contains("c'est la base de données ouverte"), qPrintable(seam.errors.first()));
    // The database's hash is unchanged after the refused export.
    QCOMPARE(digest(path), before);
    // its WAL chosen by name gets ".pdf" added: another file, written beside.
    seam.saveFileAnswer = path + "-wal";
    exportButton->click();
    QCOMPARE(seam.errors.size(), 1);
    QVERIFY(QFile::exists(path + "-wal.pdf"));
    connection.close();
    // After the close, the table still has its single row from setup.
    QCOMPARE(sqlite3(path, "SELECT count(*) FROM t"), QString("1"));
}

void TestDbSafety::connectingKeepsJournalMode()
{
    // A user's file in the default rollback-journal mode stays in it, and
    // gets no -wal / -shm files, across a connection that writes.
    QTemporaryDir dir;
    const QString path = dir.filePath("Compta");
    QString error;
    // The shell creates the file in SQLite's default rollback-journal mode.
    sqlite3(path, "CREATE TABLE t (x INTEGER); INSERT INTO t VALUES (1);", &error);
    QCOMPARE(error, QString());
    // SQLite reports the rollback-journal mode as "delete".
    QCOMPARE(sqlite3(path, "PRAGMA journal_mode"), QString("delete"));
    db::Connection connection({"QSQLITE", dir.path(), "Compta"});
    connection.open();
    // A write is the moment a connection that switched modes would create a -wal, so its absence
    // right after proves the mode was left alone.
    connection.exec("INSERT INTO t VALUES (2)");
    QVERIFY(!QFile::exists(path + "-wal"));
    connection.close();
    QCOMPARE(sqlite3(path, "PRAGMA journal_mode"), QString("delete"));
    // Both rows, the one from setup and the program's, are in the main file.
    QCOMPARE(sqlite3(path, "SELECT count(*) FROM t"), QString("2"));
    QVERIFY(!QFile::exists(path + "-wal"));
    // No -shm file either, so nothing of WAL mode was ever started on this file.
    QVERIFY(!QFile::exists(path + "-shm"));

    // A database Tabulon creates is in WAL mode and stays in it.
    fixtures::TempDatabase fixture{Backend::Sqlite};
    TABULON_CREATE_DB(fixture);
    db::Connection ours(fixture.settings());
    ours.open();
    ours.close();
    // The fixture's database is in WAL mode, and opening and closing a connection does not change
    // that.
    QCOMPARE(sqlite3(databaseFile(fixture), "PRAGMA journal_mode"), QString("wal"));
}

void TestDbSafety::readOnlyFile_data()
{
    // True sets the settings' readOnly flag; false leaves the choice to the connection's own
    // writability check.
    QTest::addColumn<bool>("askReadOnly");
    // "file" locks the database file, "folder" locks its folder. The empty string locks nothing.
    QTest::addColumn<QString>("immutable");   // "file", "folder" or none
    // The journal mode the shell sets on the file before the test opens it.
    QTest::addColumn<QString>("journal");
    // The option the settings carry, on a file that could be written.
    QTest::newRow("read-only asked") << true << "" << "delete";
    QTest::newRow("read-only asked, WAL file") << true << "" << "wal";
    // A file or folder the process may not write (chattr +i, which holds for
    // root too): found by access(W_OK), opened read-only without being asked.
    QTest::newRow("file not writable") << false << "file" << "delete";
    QTest::newRow("folder not writable") << false << "folder" << "delete";
}

// A WAL database in a folder the process may not write, with nobody else
// using it: SQLite cannot make the -shm file a reader needs. The open says so
// in French, naming what to do, and the file is left as it was.
void TestDbSafety::walInUnwritableFolder()
{
    fixtures::TempDatabase fixture{Backend::Sqlite};
    // createWith adds the two town tables. If it returns false, the case ends here without checks.
    if (!fixtures::createWith(fixture, kTownTables))
        return;
    const QString path = databaseFile(fixture);
    // Switching to WAL through the shell, which then exits as the last user of the file. SQLite
    // removes the -wal and -shm on that last close, so none exist afterwards, as the next checks
    // show.
    QCOMPARE(sqlite3(path, "PRAGMA journal_mode=wal"), QString("wal"));
    const QByteArray before = digest(path);
    const QString folder = fixture.settings().server;
    QVERIFY(!QFile::exists(path + "-shm"));
    // Locking the folder stops any new file from being created in it, so the -shm cannot be made.
    if (!setImmutable(folder, true))
        QSKIP("chattr +i is not available on this file system");
    // The flag is cleared by this destructor on every exit after this point, including QFAIL. It
    // is declared after the fixture, so it is destroyed first and the fixture can then delete its
    // folder.
    struct Unlock {
        QString path;
        ~Unlock() { setImmutable(path, false); }
    } unlock{folder};
    db::Connection connection(fixture.settings());
    try {
        connection.open();
        // Reaching this line means open() threw nothing.
        QFAIL("a WAL database in a folder that cannot be written was opened");
    } catch (const db::DbError& error) {
        QVERIFY2(error.message().contains("est en mode WAL") && error.message().contains("PRAGMA journal_mode=DELETE"),
                 qPrintable(error.message()));
    }
    // The failed open did not change the file.
    QCOMPARE(digest(path), before);
}

void TestDbSafety::readOnlyFile()
{
    QFETCH(bool, askReadOnly);
    QFETCH(QString, immutable);
    QFETCH(QString, journal);
    fixtures::TempDatabase fixture{Backend::Sqlite};
    if (!fixtures::createWith(fixture, kTownTables))
        return;
    const QString path = databaseFile(fixture);
    // The one ParaMPD row that the table check below expects.
    fixture.execAside("INSERT INTO ParaMPD (Nom_table, Field_name) VALUES ('villes', 'Nom')");
    // The shell prints the new mode; it must match the row's journal mode.
    QCOMPARE(sqlite3(path, "PRAGMA journal_mode=" + journal), journal);
    const QByteArray before = digest(path);
    // The folder's file list before the test, to show afterwards that the connection left no new
    // file.
    const QStringList filesBefore = QDir(fixture.settings().server).entryList(QDir::Files);
    // For example, "folder" locks the fixture's folder, and the empty string gives an empty path
    // that the next lines skip.
    const QString locked = immutable == "file" ? path : immutable == "folder" ? fixture.settings().server : QString();
    if (!locked.isEmpty() && !setImmutable(locked, true))
        QSKIP("chattr +i is not available on this file system");
    struct Unlock {
        QString path;
        // The empty-path case is skipped, so rows that lock nothing run no chattr command at the
        // end.
        ~Unlock() { if (!path.isEmpty()) setImmutable(path, false); }
    } unlock{locked};

    db::ConnectionSettings settings = fixture.settings();
    settings.readOnly = askReadOnly;
    // Every row must open read-only, whether asked in the settings or found unwritable.
    QCOMPARE(db::SqliteDialect::opensReadOnly(settings), true);
    db::Connection connection(settings);
    connection.open();
    // Browsing: the table list, a table, a report query.
    db::Query tables(&connection);
    // The dialect supplies the statement that lists the tables.
    tables.setSql(connection.dialect().tableListStatement());
    tables.open();
    QStringList names;
    // Walks the cursor from the first row until eof() and collects the first column of each row.
    for (tables.first(); !tables.eof(); tables.next())
        names << tables.field(0)->asString();
    QVERIFY2(names.contains("villes") && names.contains("ParaMPD"), qPrintable(names.join(',')));
    db::Table mpd(&connection);
    mpd.setTableName("ParaMPD");
    mpd.open();
    // 1 record: the row inserted at the start.
    QCOMPARE(mpd.recordCount(), 1);
    db::Query report(&connection);
    setReportQuery(report, "villes");
    report.open();
    // villes holds Lyon and Nantes, so the report query returns 2 rows.
    QCOMPARE(report.recordCount(), 2);
    // A write is refused in French and loses nothing in the dataset.
    mpd.edit();
    // The edit is made in the dataset's buffer first; only post() sends it to the database.
    mpd.fieldByName("Titre")->setAsString("nouveau");
    try {
        mpd.post();
        QFAIL("a write succeeded on a read-only database");
    } catch (const db::DbError& error) {
        QVERIFY2(error.message().startsWith("La base de données est ouverte en lecture seule"),
                 qPrintable(error.message()));
    }
    // After the refused post, the edited value is still in the buffer, so the user's input is not
    // lost; cancel() then drops it.
    QCOMPARE(mpd.fieldByName("Titre")->asString(), QString("nouveau"));
    mpd.cancel();
    connection.close();
    // The file's hash is unchanged, so no write reached the database.
    QCOMPARE(digest(path), before);
    // No new file, except the -wal and -shm any reader of a WAL database uses.
    QStringList filesAfter = QDir(fixture.settings().server).entryList(QDir::Files);
    if (journal == "wal")
        filesAfter.removeIf([](const QString& f) { return f.endsWith("-wal") || f.endsWith("-shm"); });
    QCOMPARE(filesAfter, filesBefore);
}

void TestDbSafety::reportQueryChangesNothing_data()
{
    QTest::addColumn<int>("backend");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("where");
    // An empty message means the query must run and return "rows" records.
    QTest::addColumn<QString>("message");   // start of the French message; empty: the query runs
    QTest::addColumn<int>("rows");
    const QString several = "Le texte FROM ou WHERE de la définition contient plusieurs instructions SQL";
    const QString syntax = "Erreur de syntaxe dans le texte FROM ou WHERE de la définition";
    // Each base row is added once per backend, with the backend's name as a prefix so the row
    // names stay distinct.
    for (Backend b : fixtures::allBackends) {
        const QString n = fixtures::backendName(b) + ": ";
        QTest::newRow(qPrintable(n + "delete after the FROM"))
            << int(b) << "clients; DELETE FROM villes; SELECT * FROM clients" << "" << several << 0;
        QTest::newRow(qPrintable(n + "delete in the WHERE"))
            << int(b) << "clients" << "1 = 1; DELETE FROM villes" << several << 0;
        QTest::newRow(qPrintable(n + "after a comment"))
            << int(b) << "clients /* ; */ ; DELETE FROM villes --" << "" << several << 0;
        QTest::newRow(qPrintable(n + "semicolon in a string runs"))
            << int(b) << "clients" << "Nom <> 'a; DELETE FROM villes'" << "" << 1;
        QTest::newRow(qPrintable(n + "a plain report runs")) << int(b) << "villes" << "" << "" << 2;
        // "Nom =" leaves the WHERE text unfinished, which the server reports as a syntax error.
        QTest::newRow(qPrintable(n + "syntax error at the end")) << int(b) << "clients" << "Nom =" << syntax << 0;
        QTest::newRow(qPrintable(n + "missing table"))
            << int(b) << "absente" << "" << "La table « absente » n'existe pas dans cette base" << 0;
    }
    // A function that writes: only a read-only transaction stops it.
    QTest::newRow("postgres: writing function") << int(Backend::Postgres) << "clients" << "purge() = 1"
                                                << "Le texte FROM ou WHERE de la définition tente de modifier" << 0;
    // Defined in the same way as the PostgreSQL row; the same function must exist on the ODBC
    // connection's server.
    QTest::newRow("odbc: writing function") << int(Backend::Odbc) << "clients" << "purge() = 1"
                                            << "Le texte FROM ou WHERE de la définition tente de modifier" << 0;
}

void TestDbSafety::reportQueryChangesNothing()
{
    QFETCH(int, backend);
    QFETCH(QString, from);
    QFETCH(QString, where);
    QFETCH(QString, message);
    QFETCH(int, rows);
    fixtures::TempDatabase fixture{Backend(backend)};
    QStringList setup = kTownTables;
    if (fixtures::isPostgres(Backend(backend)))
        setup << "CREATE FUNCTION purge() RETURNS integer AS 'DELETE FROM villes; SELECT 1' LANGUAGE sql";
    if (!fixtures::createWith(fixture, setup))
        return;
    db::Connection connection(fixture.settings());
    connection.open();
    db::Query q(&connection);
    // Builds the report query from the row's FROM and WHERE texts and marks it read-only.
    setReportQuery(q, from, where);
    if (message.isEmpty()) {
        q.open();
        QCOMPARE(q.recordCount(), rows);
    } else {
        try {
            q.open();
            QFAIL("the report query ran");
        } catch (const db::DbError& error) {
            QVERIFY2(error.message().startsWith(message), qPrintable(error.message()));
            // Never the words of our rewriting as if the user wrote them.
            QVERIFY2(!error.message().contains("LIMIT"), qPrintable(error.message()));
        }
        // A refused query must leave no active dataset behind.
        QVERIFY(!q.isActive());
    }
    // villes intact, and the connection still writes (no transaction left open).
    db::Query count(&connection);
    // Counted on the same connection, to see what the report query left behind.
    count.setSql({"SELECT count(*) FROM villes"});
    count.open();
    // villes still has its 2 rows, so nothing was deleted.
    QCOMPARE(count.field(0)->asInteger(), 2);
    // Succeeds only if the report did not leave the connection in a read-only transaction.
    connection.exec("INSERT INTO villes (Nom) VALUES ('Brest')");
    count.refresh();
    // The count goes from 2 to 3, showing that the insert really wrote.
    QCOMPARE(count.field(0)->asInteger(), 3);
}

void TestDbSafety::previewOfWritingDefinition_data()
{
    QTest::addColumn<int>("backend");
    QTest::newRow("sqlite") << int(Backend::Sqlite);
    QTest::newRow("postgres") << int(Backend::Postgres);
    QTest::newRow("odbc") << int(Backend::Odbc);
}

void TestDbSafety::previewOfWritingDefinition()
{
    QFETCH(int, backend);
    // Given a definition whose FROM text holds a DELETE,
    fixtures::TempDatabase fixture{Backend(backend)};
    QStringList setup = kTownTables;
    // Inserts a report definition whose from_ column holds a DELETE between two SELECT statements,
    // using the program's own definition table.
    setup << "INSERT INTO ParaReportSystem (ID, Nom, Titre, Premier_fi, second_fi, from_, Portrait, Grille, "
             "LigneWrap, MargeG, MargeD, MargeH, PoliceName, PoliceTail, NewPage) VALUES (1, 'Piège', 'Piège', "
             "'clients', ' ', 'clients; DELETE FROM villes; SELECT * FROM clients', TRUE, TRUE, FALSE, 10, 10, 10, "
             "'Arial', 8, FALSE)";
    if (!fixtures::createWith(fixture, setup))
        return;
    QTemporaryDir store;
    // The placement store is pointed at a temporary folder for this case, and the Restore
    // destructor resets it on any exit.
    app::setPlacementStoreLocation({store.path() + "/store", QStringLiteral("Tabulon")});
    struct Restore {
        ~Restore() { app::resetPlacementStoreLocation(); }
    } restore;
    // Built before the main window, so the window's dialogs and messages are recorded by the seam.
    ScriptedDialogs seam;
    data::TDataRep dataRep(fixture.settings());
    app::TmainForm main(dataRep);
    // Chooses the fixture's database, as the user would, before connecting.
    main.ComboDatabase->setCurrentText(fixture.settings().database);
    main.btnConnexion->click();
    // No message was recorded, so connecting succeeded without any prompt.
    QVERIFY2(seam.messages.isEmpty(), qPrintable(seam.messages.join('\n')));
    // when the user previews it from the main window,
    main.BtnPreview->click();
    // then a French message says what to correct, no preview opens and
    // villes keeps its rows.
    QCOMPARE(seam.errors.size(), 1);
    // The first line of the error must name the several statements found in the definition.
    QVERIFY2(seam.errors.first().startsWith("Le texte FROM ou WHERE de la définition contient plusieurs instructions"),
             qPrintable(seam.errors.first()));
    // No modal window was opened, so no preview appeared.
    QVERIFY(seam.modalTitles.isEmpty());
    // Counted through the program's own connection, the one the preview would have used.
    db::Query count(dataRep.MSConnection);
    count.setSql({"SELECT count(*) FROM villes"});
    count.open();
    QCOMPARE(count.field(0)->asInteger(), 2);
}

void TestDbSafety::scanStatements_data()
{
    QTest::addColumn<QString>("sql");
    // True when scanSql finds a second statement after a ";".
    QTest::addColumn<bool>("multiple");
    // The upper-cased words found outside strings, quoted names and comments, joined with ",".
    QTest::addColumn<QString>("words");
    QTest::newRow("one statement") << "select * from t where a = 1" << false << "SELECT,FROM,T,WHERE,A,1";
    // A ";" followed only by white space does not count as a second statement.
    QTest::newRow("trailing semicolon and space") << "select 1;  \n" << false << "SELECT,1";
    // A ";" followed only by a comment does not count either.
    QTest::newRow("trailing comment after semicolon") << "select 1; -- fin" << false << "SELECT,1";
    QTest::newRow("two statements") << "select 1; delete from t" << true << "SELECT,1,DELETE,FROM,T";
    // Text inside a string gives no words, so "';delete'" adds nothing.
    QTest::newRow("semicolon in a string") << "select ';delete' from t" << false << "SELECT,FROM,T";
    // A doubled quote stays inside the string, so "l''a;b" is one literal and the next word is
    // "X".
    QTest::newRow("doubled quote in a string") << "select 'l''a;b' x" << false << "SELECT,X";
    // Double-quoted names and bracketed names both hide their ";".
    QTest::newRow("semicolon in a quoted name") << "select \"a;b\", [c;d] from t" << false << "SELECT,FROM,T";
    QTest::newRow("semicolon in a block comment") << "select 1 /* ; delete */ from t" << false << "SELECT,1,FROM,T";
    // Text between two "$x$" markers is a dollar-quoted string, so its ";" does not separate
    // statements.
    QTest::newRow("dollar quoting") << "select $x$;delete$x$ from t" << false << "SELECT,FROM,T";
    // A comment after the ";" does not hide the statement that follows it.
    QTest::newRow("after a block comment") << "select 1; /* c */ drop table t" << true << "SELECT,1,DROP,TABLE,T";
    // An unclosed string runs to the end of the text, so only "SELECT" is found and no second
    // statement.
    QTest::newRow("unterminated string") << "select 'abc; delete" << false << "SELECT";
}

void TestDbSafety::scanStatements()
{
    QFETCH(QString, sql);
    QFETCH(bool, multiple);
    QFETCH(QString, words);
    const db::SqlScan scan = db::scanSql(sql);
    QCOMPARE(scan.multiple, multiple);
    QCOMPARE(scan.words.join(','), words);
}

void TestDbSafety::sqlServerRefusesWrites_data()
{
    QTest::addColumn<QString>("from");
    // An empty value means the statement must be accepted.
    QTest::addColumn<QString>("refusedWord");   // empty: accepted
    // T-SQL needs no ";" between statements.
    QTest::newRow("delete without separator") << "clients DELETE FROM villes SELECT * FROM clients" << "DELETE";
    // SELECT INTO creates a table, so the word "INTO" is refused.
    QTest::newRow("select into") << "clients INTO copie" << "INTO";
    QTest::newRow("exec") << "clients EXEC sp_droptable" << "EXEC";
    // The only ";" row. Its refusal comes from the several-statements check, not from a refused
    // word.
    QTest::newRow("semicolon") << "clients; SELECT 1" << "";
    QTest::newRow("join accepted") << "clients c JOIN villes v ON v.Nom = c.Ville" << "";
    // Words inside brackets and strings are names or data, not keywords, so this row is accepted.
    QTest::newRow("quoted names accepted") << "[update] WHERE [delete] = 'insert'" << "";
}

void TestDbSafety::sqlServerRefusesWrites()
{
    QFETCH(QString, from);
    QFETCH(QString, refusedWord);
    db::SqlServerDialect d;
    // The statement is built in the same form as setReportQuery, with "\n" between the lines.
    const QString statement = "Select top 500 * \nFrom " + from;
    try {
        d.checkReadOnlyStatement(statement);
        // Reaching this line means the statement was accepted, which is right only for rows with
        // no refused word and no ";".
        QVERIFY2(refusedWord.isEmpty() && !from.contains(';'), "accepted");
    } catch (const db::DbError& error) {
        // Any ";" must give the several-statements message.
        if (from.contains(';'))
            QVERIFY2(error.message().contains("plusieurs instructions"), qPrintable(error.message()));
        else
            QVERIFY2(!refusedWord.isEmpty() && error.message().contains("« " + refusedWord + " »"),
                     qPrintable(error.message()));
    }
}

void TestDbSafety::realErrorMessages_data()
{
    QTest::addColumn<int>("backend");
    QTest::addColumn<QString>("fault");
    // Only the start of the first line is checked, so a message may add advice after it.
    QTest::addColumn<QString>("first");    // the French line starts with this
    QTest::addColumn<QString>("server");   // the server's text on the second line holds this
    QTest::newRow("sqlite: missing file") << int(Backend::Sqlite) << "missing file"
                                          << "Impossible d'ouvrir la base de données « Absente »"
                                          << "unable to open database file";
    QTest::newRow("sqlite: not a database") << int(Backend::Sqlite) << "not a database"
                                            << "Le fichier « Texte » n'est pas une base de données"
                                            << "file is not a database";
    QTest::newRow("sqlite: no tables of ours")
        << int(Backend::Sqlite) << "no tables"
        << "La table « ParaReportSystem » de Tabulon n'existe pas dans cette base : créez les tables de Tabulon "
           "avec le script sql/sqlite/tables.sql"
        << "no such table: ParaReportSystem";
    QTest::newRow("sqlite: locked") << int(Backend::Sqlite) << "locked"
                                    << "La base de données est verrouillée par un autre programme"
                                    << "database is locked";
    // Through ODBC the errors have no SQLSTATE: the same French lines come
    // from the server's texts.
    for (Backend b : {Backend::Postgres, Backend::Odbc}) {
        const QString n = fixtures::backendName(b) + ": ";
        QTest::newRow(qPrintable(n + "unknown database"))
            << int(b) << "missing file" << "La base de données « absente_tabulon » n'existe pas"
            << "database \"absente_tabulon\" does not exist";
        QTest::newRow(qPrintable(n + "nothing listening"))
            << int(b) << "refused" << "Le serveur de base de données « 127.0.0.1 » ne répond pas"
            << "Connection refused";
        QTest::newRow(qPrintable(n + "unknown user"))
            << int(b) << "login" << "Le serveur refuse la connexion : l'utilisateur ou le mot de passe"
            << "role \"inconnu_tabulon\" does not exist";
        QTest::newRow(qPrintable(n + "no tables of ours"))
            << int(b) << "no tables"
            << "La table « ParaReportSystem » de Tabulon n'existe pas dans cette base : créez les tables de Tabulon "
               "avec le script sql/postgresql/tables.sql"
            << "relation \"parareportsystem\" does not exist";
    }
}

void TestDbSafety::realErrorMessages()
{
    QFETCH(int, backend);
    QFETCH(QString, fault);
    QFETCH(QString, first);
    QFETCH(QString, server);
    fixtures::TempDatabase fixture{Backend(backend)};
    TABULON_CREATE_DB(fixture);
    const bool sqlite = Backend(backend) == Backend::Sqlite;
    db::ConnectionSettings s = fixture.settings();
    QString statement;
    // Used only by the "locked" fault. It holds the lock until the end of the case.
    std::unique_ptr<db::Connection> holder;   // a second connection holding a lock
    if (fault == "missing file") {
        // SQLite looks for a file of that name in the folder, and the servers look for a database
        // of that name.
        s.database = sqlite ? "Absente" : "absente_tabulon";
    } else if (fault == "not a database") {
        QFile f(QDir(s.server).filePath("Texte"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A file of 'x' bytes, without the SQLite header, which SQLite rejects as not a database.
        f.write(QByteArray(4096, 'x'));
        f.close();
        s.database = "Texte";
    } else if (fault == "no tables") {
        statement = "SELECT * FROM ParaReportSystem";
        // Table names are folded to lower case on PostgreSQL, so the DROP uses the lower-case name
        // there.
        QCOMPARE(fixture.execAside(sqlite ? "DROP TABLE ParaReportSystem" : "DROP TABLE parareportsystem"),
                 QString());
    } else if (fault == "locked") {
        // A write waits 5 s (the busy time-out) for the other connection's
        // exclusive transaction, then fails.
        holder = std::make_unique<db::Connection>(s);
        holder->open();
        // The exclusive transaction blocks every other connection's write until ROLLBACK.
        holder->exec("BEGIN EXCLUSIVE");
        statement = "INSERT INTO ParaMPD (Nom_table) VALUES ('x')";
    } else if (fault == "refused") {
        s.port = 9;   // discard: nothing listens there
    } else if (fault == "login") {
        // A role the server does not know, so the login fails.
        s.user = "inconnu_tabulon";
    }
    db::Connection connection(s);
    try {
        connection.open();
        // Faults that need a statement fail at exec(); the others fail at open().
        if (!statement.isEmpty())
            connection.exec(statement);
        QFAIL("no error");
    } catch (const db::DbError& error) {
        // The message has at least two lines: the French explanation first, then "Message de la
        // base :" followed by the server's text.
        const QStringList lines = error.message().split('\n');
        QVERIFY2(lines.size() >= 2, qPrintable(error.message()));
        QVERIFY2(lines.at(0).startsWith(first), qPrintable(error.message()));
        QVERIFY2(lines.at(1).startsWith("Message de la base : "), qPrintable(error.message()));
        // Case-insensitive, since drivers and servers may differ in the case of the server's text.
        QVERIFY2(error.message().contains(server, Qt::CaseInsensitive), qPrintable(error.message()));
        // The server's words only, not what a driver wraps around them.
        QVERIFY2(!error.message().contains("Error while executing") && !lines.at(1).endsWith(';'),
                 qPrintable(error.message()));
    }
    // Ends the exclusive transaction before the holder is destroyed at the end of the scope.
    if (holder)
        holder->exec("ROLLBACK");
}

void TestDbSafety::classifiedErrors_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("subject");
    using K = db::DbErrorKind;
    // Each row passes the kind as an int. The subject, the name the error is about, defaults to
    // empty.
    auto row = [](const char* name, const char* driver, const char* code, const char* text, K kind,
                  const char* subject = "") {
        QTest::newRow(name) << driver << code << text << int(kind) << subject;
    };
    // The text carries the driver's line after "\n"; the classifier must still find the server's
    // words in the first line.
    row("sqlite: cannot open", "QSQLITE", "14", "unable to open database file\nError opening database",
        K::CannotOpen);
    row("sqlite: not a database", "QSQLITE", "26", "file is not a database\nUnable to execute statement",
        K::NotADatabase);
    // The schema prefix "main." is dropped from the subject: "ParaMPD".
    row("sqlite: missing table", "QSQLITE", "1", "no such table: main.ParaMPD\nUnable to execute statement",
        K::MissingTable, "ParaMPD");
    row("sqlite: busy", "QSQLITE", "5", "database is locked\n", K::Locked);
    row("sqlite: read-only", "QSQLITE", "8", "attempt to write a readonly database\n", K::ReadOnly);
    row("sqlite: syntax", "QSQLITE", "1", "near \"LIMIT\": syntax error\n", K::SyntaxError);
    // Code 1 covers a missing table, a syntax error and an unknown column, so the text alone tells
    // them apart; an unknown column counts as a syntax error.
    row("sqlite: unknown column", "QSQLITE", "1", "no such column: Nomm\n", K::SyntaxError);
    // SQLite code 21 with "not an error", plus the driver's line about multiple statements, is
    // read as several statements.
    row("sqlite: several statements", "QSQLITE", "21",
        "not an error\nUnable to execute multiple statements at a time", K::MultipleStatements);
    // A constraint failure matches no kind, so it is Other.
    row("sqlite: other", "QSQLITE", "19", "UNIQUE constraint failed: t.x\n", K::Other);
    // The schema "public." is dropped, leaving the subject "villes".
    row("postgres: missing table", "QPSQL", "42P01", "ERROR:  relation \"public.villes\" does not exist",
        K::MissingTable, "villes");
    row("postgres: syntax", "QPSQL", "42601", "ERROR:  syntax error at or near \"LIMIT\"", K::SyntaxError);
    // SQLSTATE 25006 is the one the read-only transaction produces when a function tries to write.
    row("postgres: read-only transaction", "QPSQL", "25006",
        "ERROR:  cannot execute DELETE in a read-only transaction", K::WriteRefused);
    row("postgres: lock", "QPSQL", "55P03", "ERROR:  could not obtain lock on row", K::Locked);
    // Connection errors carry no SQLSTATE here, so the kind and the subject "x" come from the
    // text.
    row("postgres: unknown database", "QPSQL", "",
        "connection to server at \"h\", port 5432 failed: FATAL:  database \"x\" does not exist", K::UnknownDatabase,
        "x");
    row("postgres: bad password", "QPSQL", "",
        "FATAL:  password authentication failed for user \"u\"", K::LoginFailed);
    row("postgres: refused", "QPSQL", "",
        "connection to server at \"h\", port 9 failed: Connection refused", K::ConnectionRefused);
    // psqlODBC: the native code is the driver's number, the server's text is
    // followed by the driver's own line.
    row("postgres odbc: missing table", "QODBC/PostgreSQL", "1",
        "ERROR: relation \"public.villes\" does not exist;\nError while executing the query", K::MissingTable,
        "villes");
    row("postgres odbc: syntax", "QODBC/PostgreSQL", "1",
        "ERROR: syntax error at or near \"LIMIT\";\nError while executing the query", K::SyntaxError);
    row("postgres odbc: unknown column", "QODBC/PostgreSQL", "1",
        "ERROR: column \"nomm\" does not exist;\nError while executing the query", K::SyntaxError);
    row("postgres odbc: read-only transaction", "QODBC/PostgreSQL", "1",
        "ERROR: cannot execute DELETE in a read-only transaction;\nError while executing the query",
        K::WriteRefused);
    row("postgres odbc: deadlock", "QODBC/PostgreSQL", "1", "ERROR: deadlock detected;\nError while executing the query",
        K::Locked);
    row("postgres odbc: unknown database", "QODBC/PostgreSQL", "101",
        "connection to server at \"h\", port 5432 failed: FATAL:  database \"x\" does not exist\n", K::UnknownDatabase,
        "x");
    // A duplicate key matches no kind, so it is Other, and the server's text is shown as it is.
    row("postgres odbc: duplicate key shown as given", "QODBC/PostgreSQL", "1",
        "ERROR: duplicate key value violates unique constraint \"t_pkey\";\nError while executing the query", K::Other);
    // The driver's name is taken from between the quotes after "Can't open lib" and becomes the
    // subject.
    row("odbc: driver not installed", "QODBC", "0",
        "[unixODBC][Driver Manager]Can't open lib 'ODBC Driver 18 for SQL Server' : file not found",
        K::DriverMissing, "ODBC Driver 18 for SQL Server");
    // The Windows driver manager names no driver, so the subject stays empty.
    row("odbc: driver not registered (Windows)", "QODBC", "0",
        "[Microsoft][ODBC Driver Manager] Data source name not found and no default driver specified",
        K::DriverMissing);
    row("postgres odbc: driver not installed", "QODBC/PostgreSQL", "0",
        "[unixODBC][Driver Manager]Can't open lib 'PostgreSQL Unicode' : file not found", K::DriverMissing,
        "PostgreSQL Unicode");
    row("sql server: missing table", "QODBC", "208",
        "[FreeTDS][SQL Server]Invalid object name 'dbo.villes'.", K::MissingTable, "villes");
    row("sql server: syntax", "QODBC", "102", "[FreeTDS][SQL Server]Incorrect syntax near 'LIMIT'.",
        K::SyntaxError);
    row("sql server: keyword", "QODBC", "156", "[FreeTDS][SQL Server]Incorrect syntax near the keyword 'FROM'.",
        K::SyntaxError);
    // The database's name is taken from between the double quotes: "Compta".
    row("sql server: unknown database", "QODBC", "4060",
        "[FreeTDS][SQL Server]Cannot open database \"Compta\" requested by the login. The login failed.",
        K::UnknownDatabase, "Compta");
    row("sql server: login", "QODBC", "18456", "[FreeTDS][SQL Server]Login failed for user 'sa'.",
        K::LoginFailed);
    row("sql server: unreachable", "QODBC", "20009",
        "[FreeTDS][SQL Server]Unable to connect: Adaptive Server is unavailable or does not exist",
        K::ConnectionRefused);
    row("sql server: deadlock", "QODBC", "1205", "[FreeTDS][SQL Server]Transaction was deadlocked", K::Locked);
    // SQL Server error 3906 is a write to a read-only database.
    row("sql server: read-only", "QODBC", "3906",
        "[FreeTDS][SQL Server]Failed to update database \"B\" because the database is read-only.", K::ReadOnly);
}

void TestDbSafety::classifiedErrors()
{
    QFETCH(QString, driver);
    QFETCH(QString, code);
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(QString, subject);
    // The pseudo-driver "QODBC/PostgreSQL" selects the ODBC dialect for a PostgreSQL server, which
    // reads psqlODBC's texts. Any other value is a Qt driver name.
    const auto dialect = driver == "QODBC/PostgreSQL" ? db::odbc::dialectFor(QSqlDriver::PostgreSQL)
                                                      : db::SqlDialect::forDriver(driver);
    // Returns the error's kind and the name it concerns, taken from the native code and the text.
    const auto facts = dialect->classifyError(code, text);
    QCOMPARE(int(facts.kind), kind);
    QCOMPARE(facts.subject, subject);
}

void TestDbSafety::translatedMessages_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<bool>("user");
    QTest::addColumn<QString>("userText");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("expected");
    using K = db::DbErrorKind;
    // The fixed first line for syntax errors in a user's text; the server's part follows it.
    const QString syntax = "Erreur de syntaxe dans le texte FROM ou WHERE de la définition : corrigez-le dans les "
                           "paramètres du rapport.\nMessage de la base : ";
    QTest::newRow("our LIMIT is not the user's word")
        << int(K::SyntaxError) << "" << true << "Select top 500 * \nFrom clients\nWhere Nom ="
        << "near \"LIMIT\": syntax error" << syntax + "erreur de syntaxe à la fin du texte FROM ou WHERE";
    QTest::newRow("a word the user wrote is kept")
        << int(K::SyntaxError) << "" << true << "Select top 500 * \nFrom clients Ville" << "near \"Ville\": syntax error"
        << syntax + "near \"Ville\": syntax error";
    QTest::newRow("a longer word holding LIMIT is not LIMIT")
        << int(K::SyntaxError) << "" << true << "Select top 500 * \nFrom clients\nWhere date_limit ="
        << "ERROR:  syntax error at or near \"LIMIT\"\nLINE 4: LIMIT 500\n        ^"
        << syntax + "erreur de syntaxe à la fin du texte FROM ou WHERE";
    QTest::newRow("server's statement lines left out")
        << int(K::MissingTable) << "absente" << true << "Select top 500 * \nFrom absente"
        << "ERROR:  relation \"absente\" does not exist\nLINE 2: From absente\n             ^\n(42P01)"
        << "La table « absente » n'existe pas dans cette base : corrigez le texte FROM de la définition ou "
           "choisissez la base qui la contient.\nMessage de la base : ERROR:  relation \"absente\" does not exist";
    QTest::newRow("own table in its usual spelling")
        << int(K::MissingTable) << "parampd" << false << "" << "relation \"parampd\" does not exist"
        << "La table « ParaMPD » de Tabulon n'existe pas dans cette base : créez les tables de Tabulon avec le "
           "script sql/sqlite/tables.sql, ou choisissez une autre base.\nMessage de la base : relation \"parampd\" "
           "does not exist";
    QTest::newRow("unknown kind: the server's text alone")
        << int(K::Other) << "" << false << "" << "UNIQUE constraint failed: t.x" << "UNIQUE constraint failed: t.x";
}

void TestDbSafety::translatedMessages()
{
    QFETCH(int, kind);
    QFETCH(QString, subject);
    QFETCH(bool, user);
    QFETCH(QString, userText);
    QFETCH(QString, server);
    QFETCH(QString, expected);
    db::ErrorContext context;
    // UserStatement is the site of a definition's FROM or WHERE text; Statement is the site of the
    // program's own statements.
    context.site = user ? db::ErrorContext::Site::UserStatement : db::ErrorContext::Site::Statement;
    // The database name the message may quote.
    context.database = "Test";
    context.userText = userText;
    // The last argument is the script path that the messages about missing tables of the program
    // suggest.
    QCOMPARE(db::ErrorTranslator::message({db::DbErrorKind(kind), subject}, context, server, "sql/sqlite/tables.sql"),
             expected);
}

// QTEST_MAIN builds a QApplication, because the file's dialogs and windows need one, then runs
// every slot.
QTEST_MAIN(TestDbSafety)
#include "tst_dbsafety.moc"
