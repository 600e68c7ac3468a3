#pragma once
#include "data/PasswordSource.h"
#include "db/ConnectionSettings.h"

#include <QObject>

namespace db {
class Connection;
class DataSource;
class Dataset;
class Query;
class Table;
} // namespace db

namespace data {

class TableList;

// The data module: the program's one connection and the catalogue of report
// definitions. Created before any window and destroyed last; every window
// reaches the database through MSConnection.
class TDataRep : public QObject {
    Q_OBJECT
public:
    explicit TDataRep(const db::ConnectionSettings& settings, QObject* parent = nullptr);
    ~TDataRep() override;

    db::Connection* MSConnection = nullptr;   // owned (child)
    // The catalogue: ParaReportSystem, all 27 columns declared, ordered by
    // Nom, every row fetched at open. Its fields are ReportSystem<column>.
    db::Table* ReportSystem = nullptr;        // owned (child)
    db::DataSource* reportSource = nullptr;   // owned (child), over ReportSystem
    db::Query* Query = nullptr;               // owned (child): schema query of the connection step
    // User table and view names of the connected database; created by
    // DataModuleCreate, released by DataModuleDestroy.
    data::TableList* TableList = nullptr;

    // Makes sure the connection is closed (a failure is ignored), then
    // creates TableList, empty.
    void DataModuleCreate(QObject* sender);
    // Closes the connection if open (closing every dataset), then releases
    // TableList.
    void DataModuleDestroy(QObject* sender);
    // After-append handler of ReportSystem: the values of a new definition.
    void ReportSystemAfterInsert(db::Dataset* dataSet);
    // Attaches ReportSystemAfterInsert to ReportSystem again (after a copy
    // detached it).
    void attachReportSystemAfterInsert();

    // The connection step, shared by the main window and the command line.
    // OpenConnection closes the connection (and with it every dataset), sets
    // the database name and opens it. When the login needs a password it is
    // read from the user's password file or else asked through `prompt`
    // (none: not asked), and a typed one is kept in memory for the next
    // connections of the run. A refusal (by the server, a loose password
    // file, no password, a cancelled prompt) raises db::DbError with the
    // message to show; TableList and the catalogue are then left alone.
    void OpenConnection(const QString& databaseName, const PasswordPrompt& prompt);
    // Refills TableList from the schema query (names beginning with "MPD"
    // left out) and opens the catalogue. Errors are raised as they come.
    void LoadCatalogue();

private:
    // The password of the login: the one typed earlier in the run, the
    // password file's, or one typed now (`typed` tells the first and last).
    QString loginPassword(const PasswordPrompt& prompt, bool& typed);

    QString m_givenPassword;   // the settings' own at creation (tests); empty in the program
    QString m_typedPassword;   // typed at a prompt; memory only
};

} // namespace data
