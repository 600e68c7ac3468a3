#pragma once
#include "db/ConnectionSettings.h"
#include "db/ErrorTranslator.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class QSqlDatabase;
class QSqlError;

namespace db {

class Dataset;
class SqlDialect;

// One connection to a database, with its own Qt Sql connection name. Every
// statement is committed on its own (no transaction is opened here).
// Datasets created on a connection register with it, so closing the
// connection closes them first.
class Connection : public QObject {
    Q_OBJECT
public:
    explicit Connection(ConnectionSettings settings, QObject* parent = nullptr);
    ~Connection() override;

    const ConnectionSettings& settings() const { return m_settings; }
    void setSettings(const ConnectionSettings& settings);   // only while closed

    bool isOpen() const;
    // Opens the connection on settings().database. On failure throws DbError
    // with the server's message and the connection stays closed.
    void open();
    // Closes every dataset of the connection, then the connection itself.
    void close();

    void setDatabaseName(const QString& name);   // used by the next open()
    QString databaseName() const;

    // The dialect of the settings' driver (valid open or closed). With
    // QODBC, once opened, that of the database the ODBC driver reaches.
    const SqlDialect& dialect() const;

    // Runs one statement (rewritten by the dialect); returns the number of
    // rows it affected (-1 when the driver does not tell). Throws DbError.
    int exec(const QString& sql);

    // A failed Qt Sql call as a DbError in French (ErrorTranslator), naming
    // this connection's server and database.
    DbError translate(const QSqlError& error, ErrorContext::Site site = ErrorContext::Site::Statement,
                      const QString& userText = {}) const;

    // The underlying Qt Sql connection; valid while open.
    QSqlDatabase database() const;
    const QString& connectionName() const { return m_connectionName; }

    // Datasets register themselves; used to close them with the connection.
    void attachDataset(Dataset* dataset);
    void detachDataset(Dataset* dataset);

signals:
    void opened();
    void closed();

private:
    ConnectionSettings m_settings;
    QString m_connectionName;
    std::unique_ptr<SqlDialect> m_dialect;
    QList<QPointer<Dataset>> m_datasets;
    QString m_protectedFile;   // the open database's file, kept from being written over
};

} // namespace db
