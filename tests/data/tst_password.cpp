// Where the login password comes from: the user's own file (refused when
// others may read it), else a prompt through the dialog seam, never the
// program itself; and nothing at all for an integrated login.
#include "DbFixtures.h"
#include "ScriptedDialogs.h"

#include "data/DataReport.h"
#include "data/DeploymentSettings.h"
#include "data/PasswordSource.h"
#include "db/Connection.h"
#include "db/DbError.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QtTest>
#include <memory>
#include <optional>

using fixtures::Backend;

namespace {

// How the test answers the password prompt.
enum class Prompt { Absent, Cancel, Type };

} // namespace

Q_DECLARE_METATYPE(Prompt)

class TestPassword : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void buildCarriesNoPassword();
    void passwordSource_data();
    void passwordSource();
    void typedPasswordKeptUntilRefused();
    void postgresPasswordFileLeftToServerLibrary();

private:
    // Opens `dataRep`'s connection as the connection step does; returns the
    // refusal's message, empty when it opened.
    QString connect(data::TDataRep& dataRep, Prompt prompt, const QString& typed = {});
    void writeFile(const QByteArray& content, QFile::Permissions permissions);
    // The test server's login as the program has it: a user, no password.
    db::ConnectionSettings serverLogin() const
    {
        db::ConnectionSettings s = m_pg->settings();
        s.password.clear();
        return s;
    }

    std::unique_ptr<fixtures::TempDatabase> m_pg;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    QString m_file;
    QByteArray m_pgpassBefore;
};

void TestPassword::initTestCase()
{
    // One server database for every case: the test server trusts any login,
    // so what is checked is which password reached the connection.
    m_pg = std::make_unique<fixtures::TempDatabase>(Backend::Postgres);
    TABULON_CREATE_DB(*m_pg);
}

void TestPassword::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_file = m_dir->filePath("Tabulon/motdepasse");
    QVERIFY(QDir().mkpath(m_dir->filePath("Tabulon")));
    data::setPasswordFilePath(m_file);
    // PostgreSQL's own password file would make ours unneeded: none here,
    // whatever the machine's home holds.
    m_pgpassBefore = qgetenv("PGPASSFILE");
    qputenv("PGPASSFILE", QFile::encodeName(m_dir->filePath("pgpass-absent")));
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

void TestPassword::cleanup()
{
    m_dialogs.reset();
    data::setPasswordFilePath({});
    if (m_pgpassBefore.isNull())
        qunsetenv("PGPASSFILE");
    else
        qputenv("PGPASSFILE", m_pgpassBefore);
    m_dir.reset();
}

QString TestPassword::connect(data::TDataRep& dataRep, Prompt prompt, const QString& typed)
{
    m_dialogs->onPassword = [prompt, typed](QString& password) {
        password = typed;
        return prompt == Prompt::Type;
    };
    data::PasswordPrompt ask;
    if (prompt != Prompt::Absent)
        ask = [](const QString& question, QString& password) {
            return common::dialogs().askPassword(question, password);
        };
    try {
        dataRep.OpenConnection(dataRep.MSConnection->settings().database, ask);
    } catch (const db::DbError& e) {
        return e.message();
    }
    return {};
}

void TestPassword::writeFile(const QByteArray& content, QFile::Permissions permissions)
{
    QFile file(m_file);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    QVERIFY(file.setPermissions(permissions));
}

void TestPassword::buildCarriesNoPassword()
{
    QVERIFY(data::deploymentSettings().password.isEmpty());
}

void TestPassword::passwordSource_data()
{
    const int owner = int(QFile::ReadOwner | QFile::WriteOwner);
    QTest::addColumn<bool>("hasFile");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("permissions");
    QTest::addColumn<QString>("user");
    QTest::addColumn<Prompt>("prompt");
    QTest::addColumn<int>("questions");
    QTest::addColumn<QString>("password");   // reaching the connection; null: it did not open
    QTest::addColumn<QStringList>("message"); // parts of the refusal's message

    QTest::newRow("file 0600 read, nothing asked")
        << true << QByteArray("secret\n") << owner << "postgres" << Prompt::Type << 0 << "secret"
        << QStringList();
    QTest::newRow("only the file's first line, without its end")
        << true << QByteArray("pw é\r\nautre\n") << owner << "postgres" << Prompt::Type << 0
        << QString::fromUtf8("pw é") << QStringList();
    QTest::newRow("file 0644 refused, naming chmod 600")
        << true << QByteArray("secret\n") << (owner | QFile::ReadGroup | QFile::ReadOther)
        << "postgres" << Prompt::Type << 0 << QString() << QStringList({"motdepasse", "chmod 600"});
    QTest::newRow("file 0640 (group may read) refused")
        << true << QByteArray("secret\n") << (owner | QFile::ReadGroup) << "postgres" << Prompt::Type
        << 0 << QString() << QStringList({"d'autres utilisateurs", "chmod 600"});
    QTest::newRow("empty file refused")
        << true << QByteArray() << owner << "postgres" << Prompt::Type << 0 << QString()
        << QStringList({"est vide"});
    QTest::newRow("no file: prompt asked, typed password used")
        << false << QByteArray() << owner << "postgres" << Prompt::Type << 1 << "tapé"
        << QStringList();
    QTest::newRow("no file: prompt cancelled, no connection")
        << false << QByteArray() << owner << "postgres" << Prompt::Cancel << 1 << QString()
        << QStringList({"Connexion annulée"});
    QTest::newRow("no file, no terminal: says how to provide one")
        << false << QByteArray() << owner << "postgres" << Prompt::Absent << 0 << QString()
        << QStringList({"postgres", "motdepasse", "chmod 600"});
    // An integrated login looks for nothing, not even a loose file.
    QTest::newRow("empty user: nothing looked for")
        << true << QByteArray("secret\n") << (owner | QFile::ReadOther) << "" << Prompt::Cancel << 0
        << QString("") << QStringList();
}

void TestPassword::passwordSource()
{
    QFETCH(bool, hasFile);
    QFETCH(QByteArray, content);
    QFETCH(int, permissions);
    QFETCH(QString, user);
    QFETCH(Prompt, prompt);
    QFETCH(int, questions);
    QFETCH(QString, password);
    QFETCH(QStringList, message);

    if (hasFile)
        writeFile(content, QFile::Permissions(QFlag(permissions)));
    db::ConnectionSettings settings = serverLogin();
    settings.user = user;
    data::TDataRep dataRep(settings);
    const QString refusal = connect(dataRep, prompt, QString::fromUtf8("tapé"));

    QCOMPARE(m_dialogs->passwordQuestions.size(), questions);
    if (questions > 0)
        QVERIFY(m_dialogs->passwordQuestions.first().contains(user));
    for (const QString& part : message)
        QVERIFY2(refusal.contains(part), qPrintable(refusal));
    if (!message.isEmpty())
        QVERIFY(!dataRep.MSConnection->isOpen());
    if (user.isEmpty()) {
        // The server decides (this one refuses an unknown role): none of it
        // is about a password of ours.
        QVERIFY2(!refusal.contains("mot de passe") && !refusal.contains("motdepasse"),
                 qPrintable(refusal));
        QVERIFY(dataRep.MSConnection->settings().password.isEmpty());
    } else if (!password.isNull()) {
        QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
        QVERIFY(dataRep.MSConnection->isOpen());
        QCOMPARE(dataRep.MSConnection->settings().password, password);
    }
}

void TestPassword::typedPasswordKeptUntilRefused()
{
    data::TDataRep dataRep(serverLogin());
    const QString database = m_pg->settings().database;
    QCOMPARE(connect(dataRep, Prompt::Type, "tapé"), QString());
    QCOMPARE(connect(dataRep, Prompt::Type, "autre"), QString());
    // Asked once; the second connection reuses it from memory.
    QCOMPARE(m_dialogs->passwordQuestions.size(), 1);
    QCOMPARE(dataRep.MSConnection->settings().password, QString::fromUtf8("tapé"));

    // A refused connection forgets it: the next one asks again.
    try {
        dataRep.OpenConnection("tabulon_base_absente", [](const QString& q, QString& p) {
            return common::dialogs().askPassword(q, p);
        });
        QFAIL("an unknown database must be refused");
    } catch (const db::DbError&) {
    }
    QCOMPARE(m_dialogs->passwordQuestions.size(), 1);
    m_dialogs->onPassword = [](QString& p) { p = "autre"; return true; };
    dataRep.OpenConnection(database, [](const QString& q, QString& p) {
        return common::dialogs().askPassword(q, p);
    });
    QCOMPARE(m_dialogs->passwordQuestions.size(), 2);
    QCOMPARE(dataRep.MSConnection->settings().password, QStringLiteral("autre"));
}

void TestPassword::postgresPasswordFileLeftToServerLibrary()
{
    // Given PostgreSQL's own password file, and none of ours,
    const QString pgpass = m_dir->filePath("pgpass");
    {
        QFile file(pgpass);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("*:*:*:*:inutile\n");
    }
    QFile(pgpass).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    qputenv("PGPASSFILE", QFile::encodeName(pgpass));   // cleanup() restores it
    data::TDataRep dataRep(serverLogin());
    const QString refusal = connect(dataRep, Prompt::Cancel);
    // nothing is asked: the client library finds the password itself.
    QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
    QVERIFY(m_dialogs->passwordQuestions.isEmpty());
    QVERIFY(dataRep.MSConnection->settings().password.isEmpty());
}

QTEST_MAIN(TestPassword)
#include "tst_password.moc"
