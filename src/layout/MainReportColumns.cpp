// Building the layout grid's columns from the data dictionary (ParaMPD):
// one column per titled entry of the report's tables, the stored column
// choices applied on top, then the report data query opened and its numeric
// and logical fields given their display formats.
#include "layout/MainReport.h"

#include "common/Errors.h"
#include "common/Rounding.h"
#include "data/StoredTables.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/Table.h"
#include "grid/DataGrid.h"
#include "grid/GridColumn.h"

#include <QApplication>
#include <QFontMetricsF>
#include <algorithm>

namespace layout {

namespace {

double characterWidthOverride = 0.0;

// The dictionary filter on one table name: "Nom_Table='<name>'", inner
// quotes doubled.
QString tableFilter(const QString& table)
{
    QString quoted = table;
    quoted.replace(u'\'', QStringLiteral("''"));
    return QStringLiteral("Nom_Table='") + quoted + u'\'';
}

// A point followed by one zero per decimal, at most six; empty for none.
QString decimalsSuffix(int decimals)
{
    if (decimals <= 0)
        return {};
    return QStringLiteral(".000000").left(std::min(decimals, 6) + 1);
}

// The hourglass for the whole build; every way out leaves the default arrow,
// whatever cursor showed before.
class Hourglass {
public:
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass()
    {
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
};

enum class Pass { FirstTable, SecondTable };

// One column from the current dictionary row. An error leaves the row half
// handled: what was set so far stays. Widths in px from the length in
// characters and the character width c.
void addColumnFromEntry(TMainReportForm& form, db::Table& mpd, double c, Pass pass)
{
    const QString titre = mpd.fieldByName(QStringLiteral("Titre"))->asString();
    if (titre.isEmpty())
        return;
    grid::GridColumn* column = form.DbGrid->addColumn();
    column->setTitleColor(Qt::white);
    if (pass == Pass::FirstTable)
        column->setPopupMenu(form.PopupDBGrid);
    column->setFieldName(mpd.fieldByName(QStringLiteral("Field_name"))->asString());

    const int length = mpd.fieldByName(QStringLiteral("Field_len"))->asInteger();
    if (length <= 0) {
        // No length: a number or a date (the server reports no character
        // length for them), or an unlimited text (-1). Ten characters wide,
        // without limits, in either table: a column the user asked for is
        // never 0 px wide.
        column->setWidth(common::R(10 * c));
    } else {
        const double width = length * c;
        column->setWidth(common::R(width));
        if (pass == Pass::FirstTable) {
            column->setWidthMin(common::R(width / 2));
            column->setWidthMax(common::R(width * 3));
        } else if (column->width() == 0) {
            column->setWidth(common::R(10 * c));
        }
    }

    column->setTitleCaption(titre);
    column->setVisible(mpd.fieldByName(QStringLiteral("Defaut"))->asBoolean()
                       && form.FChamp.isEmpty());
    column->setWordWrap(true);

    const QString type = mpd.fieldByName(QStringLiteral("Field_type"))->asString();
    if (type == QLatin1String("L"))
        column->setAlignment(grid::ColumnAlignment::Center);
    if (type == QLatin1String("N")) {
        column->report().totalType = grid::TotalType::Sum;
        column->report().totalMask =
            QStringLiteral("### ###")
            + decimalsSuffix(mpd.fieldByName(QStringLiteral("Field_dec"))->asInteger());
        if (mpd.fieldByName(QStringLiteral("Currency"))->asBoolean())
            column->report().totalMask = QStringLiteral("### ###.00 €");
    }
}

void addColumnsOfTable(TMainReportForm& form, db::Table& mpd, double c, Pass pass)
{
    for (; !mpd.eof(); mpd.next()) {
        try {
            addColumnFromEntry(form, mpd, c, pass);
        } catch (const common::Error&) {
            // A faulty entry loses the rest of its handling; the next follows.
        }
    }
}

// Width in characters of the dictionary's Field_name: a longer column name
// is stored cut to it.
// Declared width of a dictionary column, characters; 0 when unknown.
int dictionaryWidth(const char* column)
{
    for (const db::FieldDef& def : data::paraMpdColumns())
        if (def.name.compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
            return def.size;
    return 0;
}

int storedNameWidth()
{
    return dictionaryWidth("Field_name");
}

// A table name as the dictionary stores it: cut to its column's width.
QString storedTableName(const QString& table)
{
    const int width = dictionaryWidth("Nom_table");
    return width > 0 && table.size() > width ? table.left(width) : table;
}

// The query field that a dictionary name stands for: the name itself, or,
// for a name of the full stored width that no field bears, the only field
// whose name begins with it (none or several: the name itself).
QString queryFieldFor(const QString& stored, const QStringList& fields, int width)
{
    if (width <= 0 || stored.size() != width || fields.contains(stored, Qt::CaseInsensitive))
        return stored;
    QString found;
    for (const QString& field : fields) {
        if (!field.startsWith(stored, Qt::CaseInsensitive))
            continue;
        if (!found.isEmpty())
            return stored;
        found = field;
    }
    return found.isEmpty() ? stored : found;
}

// Shows, sizes and places the column named by stored choice s. A column
// saved under its full name matches the column built from its cut entry.
void applyStoredChoice(TMainReportForm& form, int s, int nameWidth)
{
    const QString& name = form.FChamp.at(s);
    grid::GridColumn* column = form.DbGrid->findColumn(name, Qt::CaseSensitive);
    if (!column && nameWidth > 0 && name.size() > nameWidth)
        column = form.DbGrid->findColumn(name.left(nameWidth), Qt::CaseSensitive);
    if (!column)
        return;
    column->setVisible(true);
    int width = 0;
    if (s >= form.FChampWidth.size() || !common::tryStrToInt(form.FChampWidth.at(s), width))
        return;
    if (width > 0)
        column->setWidth(width);  // brought into the column's limits by the grid
    int position = 0;
    if (s >= form.FChampPosition.size() || !common::tryStrToInt(form.FChampPosition.at(s), position))
        return;
    column->setIndex(position);
}

// Display format of a query field from its dictionary entry, the current
// row of the dictionary.
void formatField(db::Field& field, db::Table& mpd)
{
    switch (field.type()) {
    case db::FieldType::Float:
        if (mpd.fieldByName(QStringLiteral("Currency"))->asBoolean())
            field.setCurrency(true);
        else
            field.setDisplayFormat(
                QStringLiteral("### ##0")
                + decimalsSuffix(mpd.fieldByName(QStringLiteral("Field_dec"))->asInteger()));
        break;
    case db::FieldType::Integer:
    case db::FieldType::SmallInt:
        field.setDisplayFormat(QStringLiteral("### ###"));
        break;
    case db::FieldType::Boolean:
        field.setDisplayValues(QStringLiteral("X;"));
        break;
    default:
        break;
    }
}

} // namespace

double TMainReportForm::CharacterWidth() const
{
    if (characterWidthOverride > 0)
        return characterWidthOverride;
    return QFontMetricsF(font()).horizontalAdvance(QStringLiteral("Brovalinthe1234  XW")) / 20.0;
}

void TMainReportForm::setCharacterWidthOverride(double px)
{
    characterWidthOverride = px;
}

void TMainReportForm::LoadColonnes()
{
    const double c = CharacterWidth();
    const Hourglass hourglass;

    // Stretching waits until every column is in place.
    DbGrid->clearColumns();
    DbGrid->setStretchMode(false);

    // Only the entries of the report's tables are read, selected by the
    // database: a layout opens as fast with a dictionary of tens of
    // thousands of entries as with a few. The table name is a bound value.
    // The dataset's own filter stays on top, as callers expect it.
    // A table name longer than the dictionary's column is stored cut.
    const QString table1 = storedTableName(Fichier1);
    const QString table2 = storedTableName(Fichier2);
    const QString oneTable = QStringLiteral("Nom_Table = ?");
    MPD->setFilterSQL(oneTable, {table1});
    MPD->setFilter(tableFilter(table1));
    MPD->setFiltered(true);
    MPD->open();
    MPD->first();
    addColumnsOfTable(*this, *MPD, c, Pass::FirstTable);

    if (!Fichier2.isEmpty()) {
        MPD->close();
        MPD->setFilterSQL(oneTable, {table2});
        MPD->setFilter(tableFilter(table2));
        MPD->open();
        MPD->first();
        addColumnsOfTable(*this, *MPD, c, Pass::SecondTable);
        // Both tables' entries for the field look-ups below.
        MPD->close();
        MPD->setFilterSQL(QStringLiteral("Nom_Table = ? OR Nom_Table = ?"), {table1, table2});
        MPD->setFiltered(false);
        MPD->setFilter(QString());
        MPD->open();
    }

    const int width = storedNameWidth();
    for (int s = 0; s < FChamp.size(); ++s)
        applyStoredChoice(*this, s, width);

    MPD->setIndexFieldNames(QStringLiteral("Field_name"));

    // A window whose definition was not found has no query to run.
    if (!Query->sql().isEmpty())
        Query->open();
    // Columns built from a cut name show the query field it stands for.
    const QStringList fields = Query->fieldNames();
    for (int i = 0; i < DbGrid->columnCount(); ++i) {
        grid::GridColumn* column = DbGrid->column(i);
        const QString full = queryFieldFor(column->fieldName(), fields, width);
        if (full != column->fieldName())
            column->setFieldName(full);
    }

    const QString key = QStringLiteral("NOM_Table;FIELD_NAME");
    for (int i = 0; i < Query->fieldCount(); ++i) {
        try {
            db::Field* field = Query->field(i);
            // The entry of a long name is stored under its cut name, which
            // stands for this field when no other field begins the same way.
            const QString name = field->name();
            const QString cut = name.left(width);
            const bool byCutName = width > 0 && name.size() > width && queryFieldFor(cut, fields, width) == name;
            auto locate = [&](const QString& table) {
                return MPD->locate(key, QVariantList{table, name})
                       || (byCutName && MPD->locate(key, QVariantList{table, cut}));
            };
            if (!locate(table1) && !locate(table2))
                continue;
            formatField(*field, *MPD);
        } catch (const common::Error&) {
            // The field keeps its default display.
        }
    }

    MPD->close();
    DbGrid->setStretchMode(true);
}

} // namespace layout
