#include "db/SqlDialect.h"

#include "db/ConnectionSettings.h"
#include "db/DbError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QRegularExpression>
#include <QUrl>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace db {

QString SqliteDialect::databasePath(const ConnectionSettings& s)
{
    if (s.server.isEmpty() || QDir::isAbsolutePath(s.database))
        return s.database;
    return QDir(s.server).filePath(s.database);
}

namespace {
// True when the file's header says WAL (write and read versions 2).
bool isWalFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(20);
    return header.size() == 20 && header.startsWith("SQLite format 3") && header.at(18) == 2
           && header.at(19) == 2;
}

bool folderWritable(const QFileInfo& file)
{
#ifdef Q_OS_UNIX
    return ::access(QFile::encodeName(file.absolutePath()).constData(), W_OK) == 0;
#else
    return QFileInfo(file.absolutePath()).isWritable();
#endif
}
} // namespace

void SqliteDialect::checkBeforeOpen(const ConnectionSettings& s) const
{
    if (s.database.trimmed().isEmpty())
        throw DbError(QStringLiteral("Aucun nom de base de données n'est indiqué."));
    // A reader of a WAL database needs its -wal and -shm files: when nobody
    // has the database open they do not exist, and in a folder it may not
    // write SQLite cannot make them and fails on the first read with a
    // message about writing. Say what happens and what to do instead.
    const QFileInfo file(databasePath(s));
    if (file.exists() && opensReadOnly(s) && !folderWritable(file) && isWalFile(file.absoluteFilePath())
        && !(QFileInfo::exists(file.absoluteFilePath() + QStringLiteral("-wal"))
             && QFileInfo::exists(file.absoluteFilePath() + QStringLiteral("-shm")))) {
        throw DbError(QStringLiteral(
            "La base « %1 » est en mode WAL et son dossier « %2 » n'est pas accessible en écriture : "
            "SQLite ne peut pas la lire dans ces conditions. Demandez le droit d'écrire dans ce "
            "dossier, ou, depuis un poste qui peut l'écrire, faites-la passer en journal classique : "
            "sqlite3 \"%1\" \"PRAGMA journal_mode=DELETE\"")
                          .arg(QDir::toNativeSeparators(file.absoluteFilePath()),
                               QDir::toNativeSeparators(file.absolutePath())));
    }
}

namespace {
// The URI of the database file, "?mode=rw" or "?mode=ro": a missing database
// is an error, never a new empty file.
QString fileUri(const ConnectionSettings& settings, bool readOnly)
{
    const QString path = QFileInfo(SqliteDialect::databasePath(settings)).absoluteFilePath();
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(path, "/"));
    return QStringLiteral("file:") + encoded + (readOnly ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw"));
}
} // namespace

bool SqliteDialect::opensReadOnly(const ConnectionSettings& settings)
{
    if (settings.readOnly)
        return true;
    const QFileInfo info(databasePath(settings));
    // A missing file is left to the open, which reports it.
    if (!info.exists())
        return false;
    // The folder too: a write needs a journal file beside the database.
#ifdef Q_OS_UNIX
    return ::access(QFile::encodeName(info.absoluteFilePath()).constData(), W_OK) != 0
           || ::access(QFile::encodeName(info.absolutePath()).constData(), W_OK) != 0;
#else
    return !info.isWritable() || !QFileInfo(info.absolutePath()).isWritable();
#endif
}

void SqliteDialect::configure(QSqlDatabase& db, const ConnectionSettings& settings) const
{
    // Read-only: the connection's main database is an empty one in memory and
    // the user's file is attached read-only by afterOpenStatements(); a
    // read-only main database would refuse the INFORMATION_SCHEMA views.
    db.setDatabaseName(opensReadOnly(settings) ? QStringLiteral("file::memory:") : fileUri(settings, false));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
}

QString SqliteDialect::databaseFile(const ConnectionSettings& settings) const
{
    return QFileInfo(databasePath(settings)).absoluteFilePath();
}

QStringList SqliteDialect::journalSuffixes() const
{
    return {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};
}

void SqliteDialect::tuneConnection(QSqlDatabase& db) const
{
    // The journal mode belongs to the file and is left as it is. Databases
    // Tabulon creates are in WAL mode, where NORMAL synchronisation is safe
    // and keeps one-row posts fast; other files keep the default (FULL).
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next()
        && q.value(0).toString().compare(u"wal", Qt::CaseInsensitive) == 0) {
        q.finish();
        q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    }
}

namespace {

// The rows of INFORMATION_SCHEMA.COLUMNS for the columns of DECLARED_COLUMNS
// that satisfy `condition` (none when empty). DATA_TYPE is the declared type,
// lower case, without its "(...)", under SQL Server's name for it
// (serverTypeNames(): boolean is bit, timestamp is datetime...); lengths and
// scales come from its "(...)". That text work is done once per distinct
// declared type, not once per column: a database has thousands of columns
// and a dozen types. Both parts are materialised, so `condition` is applied
// inside, where it keeps the pragma calls away from the tables it leaves out.
QString columnsSelect(const QString& condition)
{
    return QStringLiteral("WITH cols AS MATERIALIZED (SELECT * FROM INFORMATION_SCHEMA.DECLARED_COLUMNS")
           + (condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition)
           + QStringLiteral("), types AS MATERIALIZED (SELECT ty AS DECLARED_TYPE, ")
           + serverTypeNameSql(QStringLiteral("base")) + QStringLiteral(" AS DATA_TYPE, "
           "CASE WHEN base IN (") + characterTypesSql() + QStringLiteral(") THEN CASE WHEN inner IS NULL THEN ")
           + lengthWhenNoneSql(QStringLiteral("base")) + QStringLiteral(
           " WHEN lower(inner) = 'max' THEN -1 ELSE CAST(inner AS INTEGER) END "
           "ELSE NULL END AS CHARACTER_MAXIMUM_LENGTH, "
           "CASE WHEN base IN ('decimal', 'numeric') THEN "
           "CASE WHEN instr(inner, ',') > 0 THEN CAST(trim(substr(inner, instr(inner, ',') + 1)) AS INTEGER) ELSE 0 END "
           "WHEN base IN ('int', 'integer', 'smallint', 'tinyint', 'bigint') THEN 0 ELSE NULL END AS NUMERIC_SCALE "
           "FROM (SELECT ty, lower(trim(CASE WHEN p > 0 THEN substr(ty, 1, p - 1) ELSE ty END)) AS base, "
           "CASE WHEN p > 0 AND q > p THEN trim(substr(ty, p + 1, q - p - 1)) ELSE NULL END AS inner "
           "FROM (SELECT ty, instr(ty, '(') AS p, instr(ty, ')') AS q "
           "FROM (SELECT DISTINCT DECLARED_TYPE AS ty FROM cols)))) "
           "SELECT 'main' AS TABLE_CATALOG, cols.TABLE_SCHEMA, cols.TABLE_NAME, cols.COLUMN_NAME, "
           "cols.ORDINAL_POSITION, types.DATA_TYPE, types.CHARACTER_MAXIMUM_LENGTH, types.NUMERIC_SCALE, "
           "CASE cols.NOT_NULL WHEN 1 THEN 'NO' ELSE 'YES' END AS IS_NULLABLE "
           "FROM cols LEFT JOIN types ON types.DECLARED_TYPE = cols.DECLARED_TYPE");
}

} // namespace

QStringList SqliteDialect::afterOpenStatements(const ConnectionSettings& settings) const
{
    // INFORMATION_SCHEMA.TABLES and .COLUMNS as SQL Server gives them, built
    // on the pragma functions in an in-memory schema of this connection
    // (columnsSelect() says how the columns' types are read).
    const bool readOnly = opensReadOnly(settings);
    const QString schema = readOnly ? readOnlySchema() : QStringLiteral("main");
    const QString tableFilter = QStringLiteral("t.schema = '") + schema + QStringLiteral(
        "' AND t.name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND t.type IN ('table', 'view')");
    QStringList statements;
    if (readOnly) {
        QString uri = fileUri(settings, true);
        uri.replace(u"'"_qs, u"''"_qs);
        statements << QStringLiteral("ATTACH DATABASE '") + uri + QStringLiteral("' AS ") + schema;
    }
    // Reads the file now, so that "file is not a database" shows at the open.
    statements << QStringLiteral("SELECT count(*) FROM ") + schema + QStringLiteral(".sqlite_master");
    return statements + QStringList{
        QStringLiteral("ATTACH DATABASE ':memory:' AS INFORMATION_SCHEMA"),
        QStringLiteral("CREATE VIEW INFORMATION_SCHEMA.TABLES AS "
                       "SELECT 'main' AS TABLE_CATALOG, t.schema AS TABLE_SCHEMA, t.name AS TABLE_NAME, "
                       "CASE t.type WHEN 'view' THEN 'VIEW' ELSE 'BASE TABLE' END AS TABLE_TYPE "
                       "FROM pragma_table_list AS t WHERE ") + tableFilter,
        // Every column with its declared type as written ("varchar(30)"),
        // read straight from the pragma functions: a condition on the table
        // reaches the pragma call.
        QStringLiteral("CREATE VIEW INFORMATION_SCHEMA.DECLARED_COLUMNS AS "
                       "SELECT t.schema AS TABLE_SCHEMA, t.name AS TABLE_NAME, c.name AS COLUMN_NAME, "
                       "c.cid + 1 AS ORDINAL_POSITION, c.\"notnull\" AS NOT_NULL, c.type AS DECLARED_TYPE "
                       "FROM pragma_table_list AS t, pragma_table_info(t.name, t.schema) AS c WHERE ")
            + tableFilter,
        QStringLiteral("CREATE VIEW INFORMATION_SCHEMA.COLUMNS AS ") + columnsSelect(QString()),
    };
}

QString SqliteDialect::quoteIdentifier(const QString& name) const
{
    QString n = name;
    n.replace(u"\""_qs, u"\"\""_qs);
    return u'"' + n + u'"';
}

QString SqliteDialect::rewrite(const QString& statement) const
{
    return rewriteTopAsLimit(statement);
}

QStringList SqliteDialect::tableListStatement() const
{
    return SqlDialect::tableListStatement();
}

QStringList SqliteDialect::columnsStatement() const
{
    return SqlDialect::columnsStatement();
}

ColumnList SqliteDialect::columnList(const QSqlDatabase& db) const
{
    // pragma_table_info fails on a view whose table or column was dropped,
    // and the whole column list with it: each view is tried on its own first.
    ColumnList list;
    QSqlQuery views(db);
    views.setForwardOnly(true);
    if (!views.exec(QStringLiteral("SELECT TABLE_NAME, TABLE_SCHEMA FROM INFORMATION_SCHEMA.TABLES "
                                   "WHERE TABLE_TYPE = 'VIEW' ORDER BY TABLE_NAME")))
        throw DbError::fromSql(views.lastError());
    QSqlQuery probe(db);
    probe.setForwardOnly(true);
    probe.prepare(QStringLiteral("SELECT count(*) FROM pragma_table_info(?, ?)"));
    while (views.next()) {
        probe.addBindValue(views.value(0).toString());
        probe.addBindValue(views.value(1).toString());
        if (!probe.exec() || !probe.next())
            list.leftOutViews << views.value(0).toString();
        probe.finish();
    }
    list.statement = columnsStatement();
    if (!list.leftOutViews.isEmpty()) {
        // The condition reaches the pragma call: the views left out are never
        // asked for their columns.
        QStringList quoted;
        for (QString name : std::as_const(list.leftOutViews))
            quoted << u'\'' + name.replace(u"'"_qs, u"''"_qs) + u'\'';
        const qsizetype from = list.statement.indexOf(QStringLiteral("FROM INFORMATION_SCHEMA.COLUMNS"));
        Q_ASSERT(from >= 0);
        list.statement[from] = QStringLiteral("FROM (")
                               + columnsSelect(QStringLiteral("TABLE_NAME NOT IN (") + quoted.join(QStringLiteral(", "))
                                               + u')')
                               + u')';
    }
    return list;
}

void SqliteDialect::describeColumns(const QSqlDatabase& db, const QSqlRecord& record,
                                    std::vector<FieldDef>& defs) const
{
    SqlDialect::describeColumns(db, record, defs);
    // Qt reports only int/double/bool/blob/text; the declared type of the
    // column in its table says more (datetime, varchar(20), decimal...).
    // One look-up per table of the result.
    QHash<QString, QHash<QString, QString>> declared;   // table -> lower-cased column -> declared type
    for (int i = 0; i < record.count(); ++i) {
        const QString table = record.field(i).tableName();
        if (table.isEmpty())
            continue;
        auto it = declared.find(table);
        if (it == declared.end()) {
            it = declared.insert(table, {});
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.prepare(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"));
            q.addBindValue(table);
            if (q.exec())
                while (q.next())
                    it->insert(q.value(0).toString().toLower(), q.value(1).toString());
        }
        const auto type = it->constFind(record.field(i).name().toLower());
        if (type == it->constEnd())
            continue;
        defs[i].type = fieldTypeOf(record.field(i).metaType().id(), *type);
        defs[i].size = declaredWidth(*type);
    }
}

QVariant SqliteDialect::toDatabase(const QVariant& value, FieldType type) const
{
    if (value.isNull())
        return value;
    switch (type) {
    case FieldType::DateTime: {
        const QDateTime dt = value.toDateTime();
        if (!dt.isValid())
            return value;
        return dt.toString(dt.time().msec() ? QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")
                                            : QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    case FieldType::Date:
        return value.toDate().isValid() ? QVariant(value.toDate().toString(QStringLiteral("yyyy-MM-dd"))) : value;
    case FieldType::Time:
        return value.toTime().isValid() ? QVariant(value.toTime().toString(QStringLiteral("hh:mm:ss"))) : value;
    case FieldType::Boolean:
        return QVariant(value.toBool() ? 1 : 0);
    default:
        return value;
    }
}

QVariant SqliteDialect::fromDatabase(const QVariant& value, FieldType type) const
{
    if (value.isNull())
        return value;
    switch (type) {
    case FieldType::DateTime:
    case FieldType::Date:
    case FieldType::Time:
        if (value.typeId() == QMetaType::QString) {
            QString s = value.toString().trimmed();
            if (type == FieldType::Time)
                return QTime::fromString(s, Qt::ISODateWithMs);
            if (type == FieldType::Date && s.size() == 10)
                return QDate::fromString(s, Qt::ISODate);
            if (s.size() > 10 && s.at(10) == u' ')
                s[10] = u'T';
            const QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
            if (!dt.isValid())
                return value;
            return type == FieldType::Date ? QVariant(dt.date()) : QVariant(dt);
        }
        return value;
    case FieldType::Float:
    case FieldType::Decimal:
        return value.typeId() == QMetaType::Double ? value : QVariant(value.toDouble());
    default:
        return SqlDialect::fromDatabase(value, type);
    }
}


DbErrorFacts SqliteDialect::classifyError(const QString& nativeCode, const QString& text) const
{
    // SQLite's primary result codes and its error texts (sqlite3_errmsg).
    const int code = nativeCode.toInt();
    auto has = [&](const char* part) { return text.contains(QLatin1String(part), Qt::CaseInsensitive); };
    if (has("multiple statements"))
        return {DbErrorKind::MultipleStatements, {}};
    static const QRegularExpression noTable(QStringLiteral(R"(no such table:\s*(?:\w+\.)?(\S+))"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (const auto m = noTable.match(text); m.hasMatch())
        return {DbErrorKind::MissingTable, m.captured(1)};
    if (has("file is not a database") || code == 26)
        return {DbErrorKind::NotADatabase, {}};
    if (has("unable to open database") || code == 14)
        return {DbErrorKind::CannotOpen, {}};
    if (has("database is locked") || has("database table is locked") || code == 5 || code == 6)
        return {DbErrorKind::Locked, {}};
    if (has("readonly database") || code == 8)
        return {DbErrorKind::ReadOnly, {}};
    if (has("syntax error") || has("no such column") || has("incomplete input") || has("unrecognized token"))
        return {DbErrorKind::SyntaxError, {}};
    return {};
}

} // namespace db
