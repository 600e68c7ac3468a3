/*
 * Builds the data module: the connection, the ParaReportSystem catalogue table with its data
 * source, and the schema query, all QObject children of the module. OpenConnection must run before
 * LoadCatalogue, which fills TableList through Query and then opens ReportSystem over the same
 * connection. Closing the connection, at a reconnection or at destruction, closes every dataset
 * with it. TableList is the only member not owned as a child; DataModuleCreate and
 * DataModuleDestroy manage it.
 */
#include "data/DataReport.h"

#include "data/ConflictMessages.h"
#include "data/StoredTables.h"
#include "data/TableList.h"
#include "db/Connection.h"
#include "db/DataSource.h"
#include "db/DbError.h"
#include "db/SqlDialect.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/Table.h"

namespace data {

TDataRep::TDataRep(const db::ConnectionSettings& settings, QObject* parent)
    : QObject(parent), m_givenPassword(settings.password)
{
    setObjectName(QStringLiteral("DataRep"));
    MSConnection = new db::Connection(settings, this);
    MSConnection->setObjectName(QStringLiteral("MSConnection"));

    ReportSystem = new db::Table(MSConnection, this);
    ReportSystem->setObjectName(QStringLiteral("ReportSystem"));
    ReportSystem->setTableName(QString::fromLatin1(ReportSystemTable));
    ReportSystem->setFieldDefs(paraReportSystemColumns());
    ReportSystem->setIndexFieldNames(QStringLiteral("Nom"));
    ReportSystem->setFetchAll(true);
    // The handler is set before the table is ever opened, so every save conflict names the
    // definition.
    nameDefinitionsInConflicts(*ReportSystem);
    attachReportSystemAfterInsert();

    reportSource = new db::DataSource(ReportSystem, this);
    reportSource->setObjectName(QStringLiteral("reportSource"));

    Query = new db::Query(MSConnection, this);
    Query->setObjectName(QStringLiteral("Query"));

    // Runs last, once every member it touches exists; TableList starts as nullptr, so the delete
    // there does nothing.
    DataModuleCreate(this);
}

TDataRep::~TDataRep()
{
    try {
        // The destructor body runs before QObject deletes the children, so MSConnection is still
        // valid here.
        DataModuleDestroy(this);
    } catch (...) {
        // Nothing can be reported at exit; the connection goes with the module.
    }
}

void TDataRep::DataModuleCreate(QObject*)
{
    if (MSConnection->isOpen()) {
        try {
            MSConnection->close();
        } catch (...) {
            // A failed close at creation is ignored.
        }
    }
    delete TableList;
    TableList = new data::TableList;
}

void TDataRep::DataModuleDestroy(QObject*)
{
    if (MSConnection && MSConnection->isOpen())
        MSConnection->close();
    delete TableList;
    TableList = nullptr;
}

void TDataRep::ReportSystemAfterInsert(db::Dataset* dataSet)
{
    for (const auto& [column, value] : newDefinitionValues())
        dataSet->fieldByName(column)->setValue(value);
}

void TDataRep::attachReportSystemAfterInsert()
{
    ReportSystem->setAfterInsert([this](db::Dataset& ds) { ReportSystemAfterInsert(&ds); });
}

QString TDataRep::loginPassword(const PasswordPrompt& prompt, bool& typed)
{
    typed = false;
    // A password typed earlier in the run wins over the file, so the file is read again only after
    // that password has been cleared.
    if (!m_typedPassword.isEmpty()) {
        typed = true;
        return m_typedPassword;
    }
    const PasswordFile file = readPasswordFile(passwordFilePath());
    switch (file.state) {
    case PasswordFile::State::Read:
        return file.password;
    // A refused file raises at once; the prompt is offered only when no file exists.
    case PasswordFile::State::Refused:
        throw db::DbError(file.message);
    case PasswordFile::State::Missing:
        break;
    }
    const db::ConnectionSettings& s = MSConnection->settings();
    if (!prompt)
        throw db::DbError(noPasswordMessage(s.user));
    QString password;
    if (!prompt(passwordQuestion(s.user, s.server), password))
        throw db::DbError(passwordCancelledMessage());
    if (password.isEmpty())
        throw db::DbError(noPasswordMessage(s.user));
    typed = true;
    return password;
}

void TDataRep::OpenConnection(const QString& databaseName, const PasswordPrompt& prompt)
{
    db::Connection& connection = *MSConnection;
    if (connection.isOpen())
        connection.close();   // closes the catalogue and every other dataset

    db::ConnectionSettings settings = connection.settings();
    settings.database = databaseName;
    // The given password is put back at each call, so in the program needsPassword sees it empty
    // and a password is sought.
    settings.password = m_givenPassword;
    bool typed = false;
    if (needsPassword(settings))
        settings.password = loginPassword(prompt, typed);
    // Only a changed password replaces the whole settings; otherwise just the database name is
    // set.
    if (settings.password != connection.settings().password)
        connection.setSettings(settings);
    else
        connection.setDatabaseName(databaseName);
    try {
        connection.open();
    } catch (const db::DbError&) {
        // A typed password the server refused is not kept for the next try.
        m_typedPassword.clear();
        throw;
    }
    // A typed password is stored only after the server accepted it, so a refused one is never
    // reused.
    if (typed)
        m_typedPassword = settings.password;
}

void TDataRep::LoadCatalogue()
{
    db::Connection& connection = *MSConnection;
    TableList->clear();
    db::Query& query = *Query;
    query.clearSql();
    for (const QString& line : connection.dialect().tableListStatement())
        query.addSql(line);
    query.open();
    query.first();
    while (!query.eof()) {
        const QString name = query.fieldByName(QStringLiteral("TABLE_NAME"))->asString();
        // Our own dictionary tables (MPD...) are left out; the test is
        // case-sensitive and a shorter name is compared whole.
        if (name.left(3) != QLatin1String("MPD"))
            TableList->append(name);
        query.next();
    }
    query.close();

    // Opened only after the table list query succeeded; an error there leaves the catalogue
    // closed.
    ReportSystem->open();
}

} // namespace data
