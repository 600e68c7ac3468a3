#include "dictionary/Synchronisation.h"

#include "data/ConflictMessages.h"
#include "data/DataReport.h"
#include "data/StoredTables.h"
#include "data/TableList.h"
#include "db/Connection.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/Table.h"
#include "db/SqlDialect.h"
#include "dictionary/DatasetGuards.h"
#include "dictionary/DictionaryTable.h"

#include <QHash>
#include <QSqlDatabase>
#include <QVariantList>

namespace dictionary {

namespace {

// Keys of the existence test, as the dictionary stores them.
const QString LocateKeys = QStringLiteral("Nom_table;Field_name");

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

    // Every entry must be seen by the existence test: no table choice, no
    // hidden ID entries.
    mpd.setFiltered(false);
    mpd.setFilterSQL(QString());
    if (!mpd.isActive())
        mpd.open();
    const db::Field& storedTable = *mpd.fieldByName(QStringLiteral("Nom_table"));
    const db::Field& storedColumn = *mpd.fieldByName(QStringLiteral("Field_name"));

    try {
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
                const QString keyText = storedTableName + QChar(0) + storedColumnName;
                const auto owner = keyOwner.constFind(keyText);
                if (owner == keyOwner.constEnd()) {
                    keyOwner.insert(keyText, fullName);
                    if (!mpd.locate(LocateKeys, QVariantList{storedTableName, storedColumnName})) {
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
        // it would try, and fail, to store again). The ID entries stay in
        // sight until a run ends normally.
        if (mpd.state() == db::Dataset::State::Insert)
            mpd.cancel();
        schema.close();
        throw;
    }

    mpd.setFilterSQL(idHidingCondition());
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
