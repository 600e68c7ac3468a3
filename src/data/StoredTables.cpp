/*
 * Defines the column layouts of the two tables the program keeps, the starting values of a new
 * report definition, and the mappings from SQL type names to one-letter type codes and from those
 * codes to comparison signs. The column lists and default values are function-local statics, built
 * once on the first call and returned by reference, so every caller shares one copy in table
 * order. The helpers in the anonymous namespace only shorten the column entries.
 */
#include "data/StoredTables.h"

namespace data {

namespace {

// A string column of the given width; the name is converted with fromLatin1, so it must be Latin-1
// text.
db::FieldDef text(const char* name, int width)
{
    return {QString::fromLatin1(name), db::FieldType::String, width};
}

// A column with width 0, the form used for every non-string column below.
db::FieldDef typed(const char* name, db::FieldType type)
{
    return {QString::fromLatin1(name), type, 0};
}

// The ID column: an Integer named ID with width 0 and both trailing FieldDef flags set, the same
// entry at the head of both tables.
db::FieldDef key()
{
    return {QStringLiteral("ID"), db::FieldType::Integer, 0, true, true};
}

} // namespace

const std::vector<db::FieldDef>& paraReportSystemColumns()
{
    using T = db::FieldType;
    // Built on the first call only (static initialisation), so the returned reference stays valid
    // for the rest of the program.
    static const std::vector<db::FieldDef> columns = {
        key(),
        text("Nom", 20),
        text("Titre", 60),
        typed("Titrenlig", T::Integer),
        text("PageTitre", 60),
        text("Premier_fi", 20),
        text("second_fi", 20),
        text("trois_fi", 20),
        text("Select_", 200),
        text("from_", 200),
        text("Where_", 200),
        text("GroupBy_", 200),
        text("OrderBy_", 200),
        typed("MargeG", T::Float),
        typed("MargeD", T::Float),
        typed("MargeH", T::Float),
        typed("Portrait", T::Boolean),
        typed("Grille", T::Boolean),
        typed("LigneWrap", T::Boolean),
        text("PoliceName", 20),
        typed("PoliceTail", T::Integer),
        text("Expression", 100),
        typed("NewPage", T::Boolean),
        text("ListeChamp", 300),
        text("ListeTaill", 80),
        text("ListePosit", 80),
        text("ListeForma", 80),
    };
    return columns;
}

const std::vector<db::FieldDef>& paraMpdColumns()
{
    using T = db::FieldType;
    static const std::vector<db::FieldDef> columns = {
        key(),
        text("Nom_table", 30),
        text("Field_name", 30),
        text("Field_type", 1),
        typed("Field_len", T::Integer),
        typed("Field_dec", T::Integer),
        typed("Icone", T::Integer),
        text("Description", 30),
        text("Titre", 20),
        typed("Selection", T::Boolean),
        typed("Visualisation", T::Boolean),
        text("Type_selection", 1),
        typed("Defaut", T::Boolean),
        typed("Currency", T::Boolean),
        typed("Ordre", T::Integer),
    };
    return columns;
}

const std::vector<std::pair<QString, QVariant>>& newDefinitionValues()
{
    // Name and value pairs rather than a map, so they are applied in the listed order; the
    // literals keep their C++ types inside QVariant, double for the margins and int for the font
    // size.
    static const std::vector<std::pair<QString, QVariant>> values = {
        {QStringLiteral("NewPage"), false},
        {QStringLiteral("Portrait"), true},
        {QStringLiteral("LigneWrap"), true},
        {QStringLiteral("Grille"), true},
        {QStringLiteral("MargeG"), 10.0},
        {QStringLiteral("MargeD"), 10.0},
        {QStringLiteral("MargeH"), 10.0},
        {QStringLiteral("PoliceName"), QStringLiteral("Arial")},
        {QStringLiteral("PoliceTail"), 8},
    };
    return values;
}

QString comparisonSign(const QString& typeCode)
{
    // Codes are matched exactly: a lower-case "c", Other or any unknown code gets an empty sign.
    if (typeCode == TypeCode::Char || typeCode == TypeCode::Logical)
        return QStringLiteral("=");
    if (typeCode == TypeCode::Date || typeCode == TypeCode::Number)
        return QStringLiteral(">");
    return QString();
}

QString typeCodeOf(const QString& sqlType)
{
    // Exact, case-sensitive comparisons: "VARCHAR", "nvarchar" or any type not listed, such as
    // decimal, falls through to Other.
    if (sqlType == u"char" || sqlType == u"varchar")
        return TypeCode::Char;
    if (sqlType == u"datetime")
        return TypeCode::Date;
    if (sqlType == u"bit")
        return TypeCode::Logical;
    if (sqlType == u"int" || sqlType == u"float")
        return TypeCode::Number;
    return TypeCode::Other;
}

} // namespace data
