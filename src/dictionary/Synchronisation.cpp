#include "dictionary/Synchronisation.h"

#include "common/Errors.h"
#include "data/ConflictMessages.h"
#include "data/DataReport.h"
#include "data/StoredTables.h"
#include "data/TableList.h"
#include "db/Connection.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/Table.h"
#include "db/SqlDialect.h"
#include "db/StatementReader.h"
#include "dictionary/DatasetGuards.h"
#include "dictionary/DictionaryTable.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QVariantList>

namespace dictionary {

namespace {

// The key of an entry in the existence test: its table and column names
// as the dictionary stores them.
QString entryKey(const QString& storedTable, const QString& storedColumn)
{
    return storedTable + QChar(0) + storedColumn;
}

// The keys of the dictionary's entries as they stand now, ID entries
// included. Two columns read forward, kept in a set: the run looks each
// schema column up there instead of reading every entry into the dataset.
QSet<QString> storedKeys(db::Table& mpd)
{
    db::Connection& connection = *mpd.connection();
    const db::SqlDialect& d = connection.dialect();
    db::StatementReader reader(connection,
                               QStringLiteral("SELECT %1, %2 FROM %3")
                                   .arg(d.quoteIdentifier(QStringLiteral("Nom_table")),
                                        d.quoteIdentifier(QStringLiteral("Field_name")),
                                        d.quoteIdentifier(mpd.tableName())),
                               false);
    QSet<QString> keys;
    while (reader.next()) {
        const QVariant table = reader.value(0);
        const QVariant column = reader.value(1);
        if (!table.isNull() && !column.isNull())
            keys.insert(entryKey(table.toString(), column.toString()));
    }
    return keys;
}

// After a failed run the window shows every entry, ID entries included,
// until a run ends normally; a failure to read them again is left to the
// error being reported.
void showEveryEntry(db::Table& mpd)
{
    try {
        mpd.setFilterSQL(QString());
    } catch (const common::Error&) {
    }
}

SchemaColumn readSchemaRow(db::Field& table, db::Field& column, db::Field& type, db::Field& length,
                           db::Field& position, db::Field& scale)
{
    SchemaColumn c;
    c.table = table.asString();
    c.column = column.asString();
    c.type = type.asString();
    c.length = length.asInteger();
    c.position = position.asInteger();
    c.scale = scale.asInteger();
    return c;
}

} // namespace

QString storedForm(const db::Field& field, const QString& text)
{
    return field.size() > 0 && text.size() > field.size() ? text.left(field.size()) : text;
}

QString SyncReport::message() const
{
    QString text = added == 0 ? QStringLiteral("Mise à jour terminée : aucune entrée ajoutée.")
                   : added == 1 ? QStringLiteral("Mise à jour terminée : 1 entrée ajoutée.")
                                : QStringLiteral("Mise à jour terminée : %1 entrées ajoutées.").arg(added);
    if (!notEntered.isEmpty()) {
        text += QStringLiteral("\n\nCes colonnes n'ont pas reçu d'entrée, car leur nom, coupé à la largeur "
                               "du dictionnaire, est celui d'une autre colonne de la même table :");
        for (const QString& c : notEntered)
            text += QStringLiteral("\n  - ") + c;
        text += QStringLiteral("\nRenommez-les dans la base pour que leurs noms diffèrent dès le début.");
    }
    if (!skippedViews.isEmpty()) {
        text += QStringLiteral("\n\nCes vues ont été ignorées, car la base ne peut pas lister leurs colonnes "
                               "(une table ou une colonne qu'elles lisent n'existe plus) :");
        for (const QString& v : skippedViews)
            text += QStringLiteral("\n  - ") + v;
        text += QStringLiteral("\nCorrigez ou supprimez ces vues, puis relancez la mise à jour.");
    }
    return text;
}

QString idHidingCondition()
{
    return QStringLiteral("UPPER(SUBSTRING(FIELD_NAME,1,2))<>'ID'");
}

QString displayName(const QString& columnName)
{
    QString name = columnName;
    if (name.isEmpty())
        return name;
    const QChar first = name.at(0);
    if (first >= u'a' && first <= u'z')
        name[0] = QChar(first.unicode() - u'a' + u'A');
    for (qsizetype i = 1; i < name.size(); ++i)
        if (name.at(i) == u'_')
            name[i] = u' ';
    return name;
}

bool qualifies(const QString& table, bool viewOnly, const data::TableList& tables)
{
    if (!viewOnly)
        return tables.contains(table);
    // Only the ASCII letters are upper-cased: "vıew" with a dotless i stays out.
    QString upper = table;
    for (QChar& c : upper)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    return upper.contains(QLatin1String("VIEW"));
}

void setNewEntry(db::Dataset& mpd, const SchemaColumn& c)
{
    const QString name = displayName(c.column);
    const QString code = data::typeCodeOf(c.type);
    const bool selectable = code != data::TypeCode::Other;

    mpd.fieldByName(QStringLiteral("Nom_table"))->setAsString(c.table);
    mpd.fieldByName(QStringLiteral("Field_name"))->setAsString(c.column);
    mpd.fieldByName(QStringLiteral("Field_len"))->setAsInteger(c.length);
    mpd.fieldByName(QStringLiteral("Field_dec"))->setAsInteger(c.scale);
    mpd.fieldByName(QStringLiteral("Ordre"))->setAsInteger(3 * c.position);
    // Key columns (ID...) get no title: they are never offered in a report.
    if (!name.startsWith(QLatin1String("ID"))) {
        mpd.fieldByName(QStringLiteral("Description"))->setAsString(name);
        mpd.fieldByName(QStringLiteral("Titre"))->setAsString(name);
    }
    mpd.fieldByName(QStringLiteral("Field_type"))->setAsString(code);
    mpd.fieldByName(QStringLiteral("Selection"))->setAsBoolean(selectable);
    mpd.fieldByName(QStringLiteral("Visualisation"))->setAsBoolean(selectable);
    mpd.fieldByName(QStringLiteral("Currency"))->setAsBoolean(false);
    mpd.fieldByName(QStringLiteral("Defaut"))->setAsBoolean(false);
    const QString sign = data::comparisonSign(code);
    if (!sign.isEmpty())
        mpd.fieldByName(QStringLiteral("Type_selection"))->setAsString(sign);
}

SyncReport synchronise(db::Table& mpd, db::Query& schema, const data::TableList& tables, bool viewOnly)
{
    SyncReport report;
    postPending(mpd);
    // The grid is refreshed once, when the run ends.
    ControlsSuspended suspended(mpd);

    // The table choice goes; the new entries are appended to the dataset as
    // it is, and it is read again once, when the run ends.
    mpd.setFiltered(false);
    if (!mpd.isActive())
        mpd.open();
    const db::Field& storedTable = *mpd.fieldByName(QStringLiteral("Nom_table"));
    const db::Field& storedColumn = *mpd.fieldByName(QStringLiteral("Field_name"));

    try {
        // Every entry is seen by the existence test, hidden ID entries
        // included: their keys as they stand now.
        const QSet<QString> stored = storedKeys(mpd);

        // The schema as it stands now, less the views the database cannot
        // list: the others are synchronised, and those that would have
        // qualified are named in the report.
        schema.close();
        db::Connection* connection = schema.connection();
        if (connection && connection->isOpen()) {   // else the open below says so
            const db::ColumnList list = connection->dialect().columnList(connection->database());
            for (const QString& view : list.leftOutViews)
                if (qualifies(view, viewOnly, tables))
                    report.skippedViews << view;
            schema.setSql(list.statement);
        }
        schema.open();
        schema.first();
        db::Field& table = *schema.fieldByName(QStringLiteral("Table"));
        db::Field& column = *schema.fieldByName(QStringLiteral("Champ"));
        db::Field& type = *schema.fieldByName(QStringLiteral("Type"));
        db::Field& length = *schema.fieldByName(QStringLiteral("Longueur"));
        db::Field& position = *schema.fieldByName(QStringLiteral("Position"));
        db::Field& scale = *schema.fieldByName(QStringLiteral("numeric_scale"));

        // The full names of the column that each stored key stands for in
        // this run: a second column under the same key is left out.
        QHash<QString, QString> keyOwner;
        // Whether a table qualifies (a search of TableList) and its stored
        // name are worked out once per table, not once per column: the
        // schema lists the first column of every table, then the second...
        struct TableFacts {
            bool qualifies = false;
            QString storedName;
        };
        QHash<QString, TableFacts> tableFacts;
        while (!schema.eof()) {
            const SchemaColumn c = readSchemaRow(table, column, type, length, position, scale);
            auto facts = tableFacts.constFind(c.table);
            if (facts == tableFacts.constEnd())
                facts = tableFacts.insert(c.table, {qualifies(c.table, viewOnly, tables), storedForm(storedTable, c.table)});
            const QString& storedTableName = facts->storedName;
            if (facts->qualifies) {
                const QString storedColumnName = storedForm(storedColumn, c.column);
                const QString fullName = c.table + u'.' + c.column;
                const QString keyText = entryKey(storedTableName, storedColumnName);
                const auto owner = keyOwner.constFind(keyText);
                if (owner == keyOwner.constEnd()) {
                    keyOwner.insert(keyText, fullName);
                    if (!stored.contains(keyText)) {
                        mpd.append();
                        setNewEntry(mpd, c);
                        mpd.post();
                        ++report.added;
                    }
                } else if (*owner != fullName) {
                    report.notEntered << fullName;
                }
            }
            schema.next();
        }
        schema.close();
    } catch (...) {
        // The entries posted so far stay; the one being built is dropped so
        // that the window does not carry a row nobody typed (and that closing
        // it would try, and fail, to store again). Every entry, ID entries
        // included, stays in sight until a run ends normally.
        if (mpd.state() == db::Dataset::State::Insert)
            mpd.cancel();
        schema.close();
        showEveryEntry(mpd);
        throw;
    }

    // The normal view, read again: the entries added and those of other
    // workstations, ID entries hidden, the first one current.
    mpd.close();
    mpd.setFilterSQL(idHidingCondition());
    mpd.open();
    mpd.first();
    return report;
}

void setUpDictionary(db::Table& mpd)
{
    mpd.setTableName(QString::fromLatin1(data::MpdTable));
    mpd.setFieldDefs(data::paraMpdColumns());
    mpd.setFetchAll(true);
    data::nameEntriesInConflicts(mpd);
    mpd.setFilterSQL(idHidingCondition());
}

void setUpColumnList(db::Query& schema, db::Connection& connection)
{
    schema.setSql(connection.dialect().columnsStatement());
}

SyncReport synchroniseDatabase(data::TDataRep& dataRep, bool viewOnly)
{
    db::Connection& connection = *dataRep.MSConnection;
    DictionaryTable mpd(&connection);
    setUpDictionary(mpd);
    db::Query schema(&connection);
    setUpColumnList(schema, connection);
    mpd.open();
    return synchronise(mpd, schema, *dataRep.TableList, viewOnly);
}

} // namespace dictionary
