/*
 * Supplies the default behaviour shared by the database dialects, the factory that picks one per
 * Qt driver, and free helpers that turn a single table of declared type names into SQL CASE
 * expressions and a quoted list. Type mapping runs two ways: fieldTypeOf tries a declared SQL type
 * name first and falls back to Qt's meta type, while describeColumns fills one FieldDef per result
 * field through the virtual describeColumn. noRowsSelect builds its statement in the report's own
 * "Select top 0" form and passes it through the virtual rewrite, so a dialect's rewrite decides
 * the final text. insertReturningId builds on columnsAndMarks, which quotes through each dialect's
 * quoteIdentifier.
 */
#include "db/SqlDialect.h"

#include "db/DbError.h"
#include "db/StatementGuard.h"

#include <QMetaType>
#include <QRegularExpression>
#include <QSqlField>
#include <QSqlRecord>

namespace db {

// The default does nothing, so opening goes ahead unless a dialect overrides this check.
void SqlDialect::checkBeforeOpen(const ConnectionSettings&) const
{
}

DbErrorFacts SqlDialect::classifyError(const QString&, const QString&) const
{
    // A value-initialised DbErrorFacts, the same value SqlServerDialect::classifyError returns
    // when none of its tests match.
    return {};
}

void SqlDialect::checkReadOnlyStatement(const QString& statement) const
{
    // The base check only refuses several statements; it does not look at keywords, while
    // SqlServerDialect adds a keyword test on top.
    if (scanSql(statement).multiple)
        throw DbError(ErrorTranslator::multipleStatements());
}

QStringList SqlDialect::tableListStatement() const
{
    // Returned as two lines, as the header describes; LIKE 'sys%' drops every name that starts
    // with sys.
    return {QStringLiteral("SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES where not Table_name like 'sys%' "),
            QStringLiteral("Order by Table_name")};
}

QStringList SqlDialect::columnsStatement() const
{
    // The aliases give the result column names the header documents; Table is a keyword, so it is
    // quoted in brackets.
    return {QStringLiteral("SELECT TABLE_NAME AS [Table], COLUMN_NAME AS Champ, DATA_TYPE AS Type, "
                           "CHARACTER_MAXIMUM_LENGTH AS Longueur, ORDINAL_POSITION AS Position, "
                           "NUMERIC_SCALE AS numeric_scale"),
            QStringLiteral("FROM INFORMATION_SCHEMA.COLUMNS"),
            QStringLiteral("Order by Ordinal_Position")};
}

ColumnList SqlDialect::columnList(const QSqlDatabase&) const
{
    // No view is left out here: the statement is columnsStatement() unchanged, which is pure
    // virtual, so it is always the concrete dialect's statement.
    return {columnsStatement(), {}};
}

const std::vector<ServerTypeName>& serverTypeNames()
{
    // Declared names as SQLite keeps them and as PostgreSQL reports them
    // (its data_type), with the name SQL Server gives the same type. A
    // character type without "(n)": char is char(1) on every database;
    // varchar has no length to report.
    static const std::vector<ServerTypeName> names = {
        {"char", "char", true, 1},
        {"character", "char", true, 1},
        {"nchar", "nchar", true, 1},
        {"native character", "nchar", true, 1},
        {"varchar", "varchar", true, 0},
        {"character varying", "varchar", true, 0},
        {"varying character", "varchar", true, 0},
        {"nvarchar", "nvarchar", true, 0},
        {"text", "text", false, 0},
        {"clob", "text", false, 0},
        {"int", "int", false, 0},
        {"integer", "int", false, 0},
        {"int4", "int", false, 0},
        {"mediumint", "int", false, 0},
        {"smallint", "smallint", false, 0},
        {"int2", "smallint", false, 0},
        {"tinyint", "tinyint", false, 0},
        {"bigint", "bigint", false, 0},
        {"int8", "bigint", false, 0},
        {"float", "float", false, 0},
        {"double", "float", false, 0},
        {"double precision", "float", false, 0},
        {"float8", "float", false, 0},
        {"real", "real", false, 0},
        {"float4", "real", false, 0},
        {"bit", "bit", false, 0},
        {"bool", "bit", false, 0},
        {"boolean", "bit", false, 0},
        {"datetime", "datetime", false, 0},
        {"timestamp", "datetime", false, 0},
        {"timestamp without time zone", "datetime", false, 0},
        {"timestamp with time zone", "datetimeoffset", false, 0},
        {"timestamptz", "datetimeoffset", false, 0},
        {"date", "date", false, 0},
        {"time", "time", false, 0},
        {"time without time zone", "time", false, 0},
        {"decimal", "decimal", false, 0},
        {"numeric", "numeric", false, 0},
        {"money", "money", false, 0},
        {"blob", "varbinary", false, 0},
        {"bytea", "varbinary", false, 0},
        {"uuid", "uniqueidentifier", false, 0},
    };
    // The static local is built once, on the first call, and the returned reference stays valid
    // for the rest of the program.
    return names;
}

QString serverTypeNameSql(const QString& expr)
{
    // For serverTypeNameSql("DATA_TYPE") the result reads "CASE DATA_TYPE WHEN 'character' THEN
    // 'char' ... ELSE DATA_TYPE END"; an entry whose two names are equal, such as char/char, is
    // skipped, because ELSE already returns the expression unchanged.
    QString sql = QStringLiteral("CASE ") + expr;
    for (const ServerTypeName& t : serverTypeNames())
        if (qstrcmp(t.declared, t.server) != 0)
            sql += QStringLiteral(" WHEN '%1' THEN '%2'").arg(QLatin1String(t.declared), QLatin1String(t.server));
    return sql + QStringLiteral(" ELSE ") + expr + QStringLiteral(" END");
}

QString lengthWhenNoneSql(const QString& expr)
{
    // Only the four entries with lengthWhenNone 1 (char, character, nchar, native character) get a
    // WHEN branch; every other name, varchar included, gives NULL.
    QString sql = QStringLiteral("CASE ") + expr;
    for (const ServerTypeName& t : serverTypeNames())
        if (t.character && t.lengthWhenNone > 0)
            sql += QStringLiteral(" WHEN '%1' THEN %2").arg(QLatin1String(t.declared)).arg(t.lengthWhenNone);
    return sql + QStringLiteral(" ELSE NULL END");
}

QString characterTypesSql()
{
    // Collects the eight entries marked as character types, giving "'char', 'character', ...,
    // 'nvarchar'" in table order.
    QStringList quoted;
    for (const ServerTypeName& t : serverTypeNames())
        if (t.character)
            quoted << u'\'' + QLatin1String(t.declared) + u'\'';
    return quoted.join(QStringLiteral(", "));
}

QVariant SqlDialect::toDatabase(const QVariant& value, FieldType) const
{
    // The base dialect binds every value exactly as given.
    return value;
}

QVariant SqlDialect::fromDatabase(const QVariant& value, FieldType type) const
{
    // Only a non-null Boolean value that the driver did not already deliver as a bool is
    // converted; a null stays null and other types pass through.
    if (type == FieldType::Boolean && !value.isNull() && value.typeId() != QMetaType::Bool) {
        if (value.typeId() == QMetaType::QString) {
            // Text is trimmed and lower-cased, so " TRUE " and "t" give true, while "0", "f" or
            // "yes" give false.
            const QString s = value.toString().trimmed().toLower();
            return QVariant(s == u"1" || s == u"t" || s == u"true");
        }
        // Any other value is read as a number: 0 gives false, and 2 or -1 give true.
        return QVariant(value.toLongLong() != 0);
    }
    return value;
}

void SqlDialect::describeColumn(const QSqlDatabase&, const QSqlField& column, FieldDef& def) const
{
    def.name = column.name();
    // No declared type is passed, so the type comes from Qt's meta type alone.
    def.type = fieldTypeOf(column.metaType().id());
    // The size is kept only for strings with a known positive length: a QString field of length 20
    // gives 20, while a length of -1 or any non-string type gives 0.
    def.size = (def.type == FieldType::String && column.length() > 0) ? column.length() : 0;
    def.autoIncrement = column.isAutoValue();
}

void SqlDialect::describeColumns(const QSqlDatabase& db, const QSqlRecord& record, std::vector<FieldDef>& defs) const
{
    // Every entry is reset to a blank FieldDef first, so defs ends up the size of the record and
    // describeColumn never sees values left from an earlier result.
    defs.assign(record.count(), FieldDef{});
    for (int i = 0; i < record.count(); ++i)
        describeColumn(db, record.field(i), defs[i]);
}

FieldType SqlDialect::fieldTypeOf(int id, const QString& declaredType)
{
    // A known declared name wins over the Qt type: " VARCHAR(20) " is cut at "(" and lower-cased
    // to "varchar", which gives String. A name absent from the hash, such as "uuid", falls through
    // to the switch.
    if (!declaredType.trimmed().isEmpty()) {
        QString base = declaredType.trimmed().toLower();
        const int paren = base.indexOf(u'(');
        if (paren >= 0)
            base = base.left(paren).trimmed();
        // Built once, on the first call that has a declared type.
        static const QHash<QString, FieldType> names = {
            {QStringLiteral("int"), FieldType::Integer},
            {QStringLiteral("integer"), FieldType::Integer},
            {QStringLiteral("int4"), FieldType::Integer},
            {QStringLiteral("mediumint"), FieldType::Integer},
            {QStringLiteral("smallint"), FieldType::SmallInt},
            {QStringLiteral("tinyint"), FieldType::SmallInt},
            {QStringLiteral("int2"), FieldType::SmallInt},
            {QStringLiteral("bigint"), FieldType::LargeInt},
            {QStringLiteral("int8"), FieldType::LargeInt},
            {QStringLiteral("float"), FieldType::Float},
            {QStringLiteral("double"), FieldType::Float},
            {QStringLiteral("double precision"), FieldType::Float},
            {QStringLiteral("real"), FieldType::Float},
            {QStringLiteral("float4"), FieldType::Float},
            {QStringLiteral("float8"), FieldType::Float},
            {QStringLiteral("decimal"), FieldType::Decimal},
            {QStringLiteral("numeric"), FieldType::Decimal},
            {QStringLiteral("money"), FieldType::Decimal},
            {QStringLiteral("smallmoney"), FieldType::Decimal},
            {QStringLiteral("bit"), FieldType::Boolean},
            {QStringLiteral("bool"), FieldType::Boolean},
            {QStringLiteral("boolean"), FieldType::Boolean},
            {QStringLiteral("datetime"), FieldType::DateTime},
            {QStringLiteral("datetime2"), FieldType::DateTime},
            {QStringLiteral("smalldatetime"), FieldType::DateTime},
            {QStringLiteral("timestamp"), FieldType::DateTime},
            {QStringLiteral("date"), FieldType::Date},
            {QStringLiteral("time"), FieldType::Time},
            {QStringLiteral("char"), FieldType::String},
            {QStringLiteral("varchar"), FieldType::String},
            {QStringLiteral("nchar"), FieldType::String},
            {QStringLiteral("nvarchar"), FieldType::String},
            {QStringLiteral("character"), FieldType::String},
            {QStringLiteral("character varying"), FieldType::String},
            {QStringLiteral("text"), FieldType::Memo},
            {QStringLiteral("ntext"), FieldType::Memo},
            {QStringLiteral("clob"), FieldType::Memo},
            {QStringLiteral("blob"), FieldType::Blob},
            {QStringLiteral("bytea"), FieldType::Blob},
            {QStringLiteral("varbinary"), FieldType::Blob},
            {QStringLiteral("binary"), FieldType::Blob},
            {QStringLiteral("image"), FieldType::Blob},
        };
        const auto it = names.constFind(base);
        if (it != names.constEnd())
            return *it;
    }
    // This is the fallback when there is no declared name or the name is unknown; the char-sized
    // Qt types map to SmallInt, and any type not listed gives Unknown.
    switch (id) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return FieldType::SmallInt;
    case QMetaType::Int:
    case QMetaType::UInt:
        return FieldType::Integer;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        return FieldType::LargeInt;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Float;
    case QMetaType::Bool:
        return FieldType::Boolean;
    case QMetaType::QDateTime:
        return FieldType::DateTime;
    case QMetaType::QDate:
        return FieldType::Date;
    case QMetaType::QTime:
        return FieldType::Time;
    case QMetaType::QString:
        return FieldType::String;
    case QMetaType::QByteArray:
        return FieldType::Blob;
    default:
        return FieldType::Unknown;
    }
}

int SqlDialect::declaredWidth(const QString& declaredType)
{
    // Matches only at the start, on a char or character name with an optional n/var prefix or "
    // varying", then a parenthesised number: "NVARCHAR( 50 )" gives 50 and "character varying(10)"
    // gives 10, while "text", a bare "varchar" or "decimal(10,2)" give 0.
    static const QRegularExpression re(QStringLiteral(R"(^\s*(?:n?var)?char(?:acter)?(?:\s+varying)?\s*\(\s*(\d+)\s*\))"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(declaredType);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QString rewriteTopAsLimit(const QString& statement)
{
    // Group 1 keeps "select " and an optional "distinct "; group 3 takes the rest lazily, so
    // trailing blanks and semicolons are left outside it and dropped.
    static const QRegularExpression re(
        QStringLiteral(R"(^(\s*select\s+(?:distinct\s+)?)top\s+(\d+)\s+(.*?)[\s;]*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // Because the pattern is anchored at the start, a TOP that does not directly follow the first
    // SELECT, as in a subquery, is left untouched.
    const auto m = re.match(statement);
    if (!m.hasMatch())
        return statement;
    // LIMIT on a line of its own, so a trailing "--" comment cannot swallow it.
    return m.captured(1) + m.captured(3) + QStringLiteral("\nLIMIT ") + m.captured(2);
}

QString SqlDialect::noRowsSelect(const QString& fromText) const
{
    // The lines of the report's own statement, so that a FROM text the
    // report accepts is accepted here too.
    return rewrite(QStringLiteral("Select top 0 * \nFrom ") + fromText);
}

std::unique_ptr<SqlDialect> SqlDialect::forDriver(const QString& driver)
{
    // The driver name must match exactly and is case-sensitive; the caller owns the returned
    // dialect.
    if (driver == u"QSQLITE")
        return std::make_unique<SqliteDialect>();
    if (driver == u"QODBC")
        return std::make_unique<SqlServerDialect>();
    if (driver == u"QPSQL")
        return std::make_unique<PostgresDialect>();
    return nullptr;
}

QString SqlDialect::sameValueCondition(const QString& column, bool) const
{
    // readIsNull is ignored here: "col IS ?" always carries one marker, and IS treats two nulls as
    // equal.
    return column + QStringLiteral(" IS ?");
}

QString SqlDialect::columnsAndMarks(const QStringList& columns, const QString& between) const
{
    // For an empty list the result is an empty string; insertReturningId uses DEFAULT VALUES in
    // that case instead.
    if (columns.isEmpty())
        return {};
    QStringList quoted, marks;
    for (const QString& c : columns) {
        quoted << quoteIdentifier(c);
        marks << QStringLiteral("?");
    }
    // Columns {"a","b"} with an empty `between` give "(qa, qb) VALUES (?, ?)", where qa and qb are
    // the names passed through quoteIdentifier; `between` is placed after the closing parenthesis
    // and before " VALUES".
    return u'(' + quoted.join(u", ") + u')' + between + QStringLiteral(" VALUES (") + marks.join(u", ") + u')';
}

QString SqlDialect::insertReturningId(const QString& table, const QStringList& columns,
                                      const QString& idColumn) const
{
    // RETURNING always comes last, after VALUES (...) or DEFAULT VALUES, so the single returned
    // row holds only the ID column.
    const QString returning = QStringLiteral(" RETURNING ") + quoteIdentifier(idColumn);
    if (columns.isEmpty())
        return QStringLiteral("INSERT INTO ") + quoteIdentifier(table) + QStringLiteral(" DEFAULT VALUES") + returning;
    return QStringLiteral("INSERT INTO ") + quoteIdentifier(table) + u' ' + columnsAndMarks(columns) + returning;
}

} // namespace db
