/*
 * Converts a report's settings and columns to and from a JSON document, and writes a plain-text
 * summary beside it. Saving builds the JSON through per-section helpers: enums by name, fonts as
 * strings, and bands through one table of member pointers. It writes the .tbr file and then the
 * .txt file. Loading checks the format tag and version first, then reads most keys with the
 * matching field of a default-constructed object as fallback, so absent or unreadable keys keep
 * their defaults.
 */
#include "report/Design.h"

#include "common/Errors.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTextStream>

namespace report {

namespace {

// loadDesign refuses any file whose version lies outside 1..kVersion.
constexpr int kVersion = 1;
const QString kFormat = QStringLiteral("tabulon-report");

// Each specialisation lists the file names in enum order: the name at index i stands for the enum
// value with integer i. Reordering an enum or its list therefore changes how existing files read.
template <typename E>
struct EnumNames;

template <>
struct EnumNames<BandVisibility> {
    static QStringList names() { return {"hidden", "shown", "auto"}; }
};
template <>
struct EnumNames<SystemData> {
    static QStringList names() { return {"none", "pageNumber", "date", "reportTitle", "expression"}; }
};
template <>
struct EnumNames<BandBorder> {
    static QStringList names() { return {"none", "topLine"}; }
};
template <>
struct EnumNames<Orientation> {
    static QStringList names() { return {"portrait", "landscape"}; }
};
template <>
struct EnumNames<RowHeightMode> {
    static QStringList names() { return {"fixed", "variable"}; }
};
template <>
struct EnumNames<TotalType> {
    static QStringList names() { return {"none", "sum"}; }
};

template <typename E>
QString enumText(E value)
{
    // A value past the end of the list yields an empty string, which enumValue reads back as its
    // fallback.
    return EnumNames<E>::names().value(int(value));
}

template <typename E>
E enumValue(const QJsonValue& v, E fallback)
{
    // A missing key or unknown name gives -1 and so the fallback. Example: "auto" reads as
    // BandVisibility value 2.
    const qsizetype i = EnumNames<E>::names().indexOf(v.toString());
    return i < 0 ? fallback : E(i);
}

QJsonObject fontJson(const QFont& font) { return {{"font", font.toString()}}; }

QFont fontFrom(const QJsonValue& v, const QFont& fallback)
{
    QFont f = fallback;
    // An absent or empty font string keeps the whole fallback font.
    const QString text = v.toObject().value("font").toString();
    if (!text.isEmpty())
        f.fromString(text);
    return f;
}

QJsonObject bandTextJson(const BandText& t)
{
    return {{"caption", t.caption}, {"data", enumText(t.data)}};
}

BandText bandTextFrom(const QJsonValue& v, const BandText& d)
{
    const QJsonObject o = v.toObject();
    // An absent caption or data entry keeps the default band's text.
    return {o.value("caption").toString(d.caption), enumValue(o.value("data"), d.data)};
}

QJsonObject bandJson(const BandSettings& b)
{
    return {{"visible", enumText(b.visible)}, {"left", bandTextJson(b.left)},
            {"center", bandTextJson(b.center)}, {"right", bandTextJson(b.right)},
            {"extend", b.extend}, {"indent", b.indent}, {"border", enumText(b.border)},
            {"font", fontJson(b.font)}};
}

BandSettings bandFrom(const QJsonValue& v, const BandSettings& d)
{
    const QJsonObject o = v.toObject();
    // Each field falls back to the same field of d, so a partial band object loads with defaults
    // filling the gaps.
    BandSettings b;
    b.visible = enumValue(o.value("visible"), d.visible);
    b.left = bandTextFrom(o.value("left"), d.left);
    b.center = bandTextFrom(o.value("center"), d.center);
    b.right = bandTextFrom(o.value("right"), d.right);
    b.extend = o.value("extend").toInt(d.extend);
    b.indent = o.value("indent").toInt(d.indent);
    b.border = enumValue(o.value("border"), d.border);
    b.font = fontFrom(o.value("font"), d.font);
    return b;
}

// The bands by their names in the file.
QList<QPair<QString, BandSettings ReportBands::*>> bandMembers()
{
    // Saving and loading both walk this list, so each band is written and read back under the same
    // name.
    return {{"pageHeader", &ReportBands::pageHeader},   {"pageTitle", &ReportBands::pageTitle},
            {"gridTitles", &ReportBands::gridTitles},   {"gridColumns", &ReportBands::gridColumns},
            {"gridTotals", &ReportBands::gridTotals},   {"groupHeader", &ReportBands::groupHeader},
            {"groupTotals", &ReportBands::groupTotals}, {"groupFooter", &ReportBands::groupFooter},
            {"pageFooter", &ReportBands::pageFooter}};
}

QJsonObject settingsJson(const ReportSettings& s)
{
    const PageSetup& p = s.page;
    QJsonObject bands;
    // bands.*member selects the band through the member pointer paired with its name.
    for (const auto& [name, member] : bandMembers())
        bands.insert(name, bandJson(s.bands.*member));
    const ReportOptions& o = s.options;
    return {
        {"page", QJsonObject{{"width", p.width}, {"length", p.length}, {"marginTop", p.marginTop},
                             {"marginLeft", p.marginLeft}, {"marginRight", p.marginRight},
                             {"marginBottom", p.marginBottom},
                             {"orientation", enumText(p.orientation)}}},
        {"colLines", s.colLines},
        {"rowLines", s.rowLines},
        {"lineColor", s.lineColor.name()},
        {"lineWidth", s.lineWidth},
        {"rowHeight", enumText(s.rowHeight)},
        {"title", s.title},
        {"bands", bands},
        {"options", QJsonObject{{"firstPageHeader", o.firstPageHeader}, {"printIfEmpty", o.printIfEmpty},
                                {"showProgress", o.showProgress}, {"groupForceNewPage", o.groupForceNewPage},
                                {"allPagesTitle", o.allPagesTitle}, {"modal", o.modal}}},
        {"groupExpression", s.groupExpression},
        {"closingNote", s.closingNote},
        {"preview", QJsonObject{{"formHeight", s.preview.formHeight}, {"formWidth", s.preview.formWidth},
                                {"showThumbs", s.preview.showThumbs}}},
    };
}

ReportSettings settingsFrom(const QJsonObject& j)
{
    ReportSettings s;
    // d supplies each fallback. title, groupExpression and closingNote fall back to empty text
    // instead.
    const ReportSettings d;
    const QJsonObject p = j.value("page").toObject();
    s.page.width = p.value("width").toDouble(d.page.width);
    s.page.length = p.value("length").toDouble(d.page.length);
    s.page.marginTop = p.value("marginTop").toDouble(d.page.marginTop);
    s.page.marginLeft = p.value("marginLeft").toDouble(d.page.marginLeft);
    s.page.marginRight = p.value("marginRight").toDouble(d.page.marginRight);
    s.page.marginBottom = p.value("marginBottom").toDouble(d.page.marginBottom);
    s.page.orientation = enumValue(p.value("orientation"), d.page.orientation);
    s.colLines = j.value("colLines").toBool(d.colLines);
    s.rowLines = j.value("rowLines").toBool(d.rowLines);
    // A missing or unparseable colour name gives an invalid QColor, which is replaced by the
    // default.
    const QColor line(j.value("lineColor").toString());
    s.lineColor = line.isValid() ? line : d.lineColor;
    s.lineWidth = j.value("lineWidth").toInt(d.lineWidth);
    s.rowHeight = enumValue(j.value("rowHeight"), d.rowHeight);
    s.title = j.value("title").toString();
    const QJsonObject bands = j.value("bands").toObject();
    for (const auto& [name, member] : bandMembers())
        s.bands.*member = bandFrom(bands.value(name), d.bands.*member);
    const QJsonObject o = j.value("options").toObject();
    s.options.firstPageHeader = o.value("firstPageHeader").toBool(d.options.firstPageHeader);
    s.options.printIfEmpty = o.value("printIfEmpty").toBool(d.options.printIfEmpty);
    s.options.showProgress = o.value("showProgress").toBool(d.options.showProgress);
    s.options.groupForceNewPage = o.value("groupForceNewPage").toBool(d.options.groupForceNewPage);
    s.options.allPagesTitle = o.value("allPagesTitle").toBool(d.options.allPagesTitle);
    s.options.modal = o.value("modal").toBool(d.options.modal);
    s.groupExpression = j.value("groupExpression").toString();
    s.closingNote = j.value("closingNote").toString();
    const QJsonObject pv = j.value("preview").toObject();
    s.preview.formHeight = pv.value("formHeight").toInt(d.preview.formHeight);
    s.preview.formWidth = pv.value("formWidth").toInt(d.preview.formWidth);
    s.preview.showThumbs = pv.value("showThumbs").toBool(d.preview.showThumbs);
    return s;
}

QJsonObject columnJson(const ReportColumn& c)
{
    return {{"title", c.title},
            {"width", c.width},
            {"alignment", int(c.alignment)},
            {"dataFont", fontJson(c.dataFont)},
            {"titleFont", fontJson(c.titleFont)},
            {"total", enumText(c.total)},
            {"totalMask", c.totalMask},
            {"fieldName", c.fieldName},
            {"field", c.field},
            {"format", QJsonObject{{"picture", c.format.picture}, {"currency", c.format.currency},
                                   {"boolTexts", c.format.boolTexts}}},
            {"visible", c.visible}};
}

ReportColumn columnFrom(const QJsonObject& j)
{
    // Fallbacks come from this default ReportColumn, each read before its field is overwritten.
    // The exceptions are field, which defaults to -1, and visible, which defaults to true.
    ReportColumn c;
    c.title = j.value("title").toString();
    c.width = j.value("width").toInt(c.width);
    // Alignment is stored as the raw integer of its flags.
    c.alignment = Qt::Alignment(j.value("alignment").toInt(int(c.alignment)));
    c.dataFont = fontFrom(j.value("dataFont"), c.dataFont);
    c.titleFont = fontFrom(j.value("titleFont"), c.titleFont);
    c.total = enumValue(j.value("total"), c.total);
    c.totalMask = j.value("totalMask").toString();
    c.fieldName = j.value("fieldName").toString();
    c.field = j.value("field").toInt(-1);
    const QJsonObject f = j.value("format").toObject();
    c.format.picture = f.value("picture").toString();
    c.format.currency = f.value("currency").toBool();
    c.format.boolTexts = f.value("boolTexts").toString();
    c.visible = j.value("visible").toBool(true);
    return c;
}

QString description(const ReportSettings& s, const QVector<ReportColumn>& columns)
{
    QString text;
    QTextStream out(&text);
    const PageSetup& p = s.page;
    // An empty title is printed as a placeholder rather than left blank.
    out << "Rapport : " << (s.title.isEmpty() ? QStringLiteral("(sans titre)") : s.title) << "\n";
    out << "Page : A4 " << (p.orientation == Orientation::Portrait ? "portrait" : "paysage")
        << ", marges haut " << p.marginTop << " mm, gauche " << p.marginLeft << " mm, droite "
        << p.marginRight << " mm, bas " << p.marginBottom << " mm\n";
    // The grid counts as present when either column lines or row lines are on.
    out << "Quadrillage : " << (s.colLines || s.rowLines ? "oui" : "non")
        << " ; hauteur de ligne : " << (s.rowHeight == RowHeightMode::Variable ? "variable" : "fixe") << "\n";
    if (!s.groupExpression.isEmpty())
        out << "Regroupement : " << s.groupExpression
            << (s.options.groupForceNewPage ? " (nouvelle page par groupe)" : "") << "\n";
    out << "Colonnes :\n";
    for (const ReportColumn& c : columns) {
        // Hidden columns are left out of the description.
        if (!c.visible)
            continue;
        // A column without a field name is shown by its field index.
        out << "  " << c.title << " [" << (c.fieldName.isEmpty() ? QString::number(c.field) : c.fieldName)
            << "] largeur " << c.width;
        // Sum columns add their total mask in quotes when one is set.
        if (c.total == TotalType::Sum)
            out << ", somme " << (c.totalMask.isEmpty() ? QString() : QStringLiteral("\"%1\"").arg(c.totalMask));
        out << "\n";
    }
    return text;
}

void writeText(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes to a temporary file and replaces path only on commit. The && chain stops at
    // the first failure, so a short write never reaches commit and the previous file stays as it
    // was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw common::Error(
            QStringLiteral("Impossible d'écrire le fichier %1").arg(QDir::toNativeSeparators(path)));
}

} // namespace

// Fixed locations without extensions; saveDesign adds .tbr and .txt.
QString designBasePath()
{
#ifdef Q_OS_WIN
    return QStringLiteral("D:\\Temp\\Report");
#else
    return QStringLiteral("/tmp/Report");
#endif
}

void saveDesign(const ReportSettings& settings, const QVector<ReportColumn>& columns,
                const QString& basePath)
{
    QJsonArray cols;
    for (const ReportColumn& c : columns)
        cols.append(columnJson(c));
    // The format tag and version sit at the top level, so loadDesign can refuse other files before
    // reading any settings.
    const QJsonObject root{{"format", kFormat}, {"version", kVersion},
                           {"settings", settingsJson(settings)}, {"columns", cols}};
    // The .tbr file is written first. If the .txt write then throws, the new .tbr stays in place
    // beside the previous .txt.
    writeText(basePath + QStringLiteral(".tbr"), QJsonDocument(root).toJson(QJsonDocument::Indented));
    writeText(basePath + QStringLiteral(".txt"), description(settings, columns).toUtf8());
}

Design loadDesign(const QString& path)
{
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw common::Error(QStringLiteral("Impossible de lire le fichier %1").arg(shown));
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    // Invalid JSON or a top-level array gives an empty object here, so the format check below
    // rejects it with the same message as a wrong tag.
    const QJsonObject root = doc.object();
    if (parseError.error != QJsonParseError::NoError || root.value("format").toString() != kFormat)
        throw common::Error(QStringLiteral("Le fichier %1 n'est pas une description de rapport.").arg(shown));
    // A missing version reads as 0 and is refused. Example: a version of 2 with kVersion 1 is
    // refused as too new.
    const int version = root.value("version").toInt(0);
    if (version < 1 || version > kVersion)
        throw common::Error(QStringLiteral("Le fichier %1 est d'une version (%2) que ce programme ne sait pas lire.")
                                .arg(shown)
                                .arg(version));
    Design d;
    d.settings = settingsFrom(root.value("settings").toObject());
    // A non-object entry becomes an empty object, and so a column made entirely of defaults.
    for (const QJsonValue& v : root.value("columns").toArray())
        d.columns.push_back(columnFrom(v.toObject()));
    return d;
}

} // namespace report
