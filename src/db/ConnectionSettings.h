#pragma once
#include <QString>

namespace db {

// How to reach a database. `driver` is a Qt Sql driver name: "QSQLITE",
// "QODBC" (through an ODBC driver: SQL Server with FreeTDS by default) or
// "QPSQL". For SQLite, `server` is the folder that holds the database files
// and `database` a file name in it.
struct ConnectionSettings {
    QString driver;
    QString server;
    QString database;
    QString user;
    QString password;
    int port = 0;                   // 0: the driver's default (1433 for SQL Server)
    int loginTimeoutSeconds = 15;
    // Open the database for reading only (SQLite). A SQLite file the user
    // may not write is opened read-only whatever this says.
    bool readOnly = false;
    // With QODBC: the ODBC driver, as registered in odbcinst.ini or as the
    // path of its library; empty for FreeTDS. The database behind it (SQL
    // Server or PostgreSQL) is asked once connected.
    QString odbcDriver;
};

} // namespace db
