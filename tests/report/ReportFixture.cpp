/*
 * Builds the sample data shared by the report tests: a six-field people table held in memory, four
 * columns that total the amount, plain settings with a title, and the expected amount sums.
 * FrenchFormats switches the global number and date formats for one scope, and the last helpers
 * turn the items of a laid-out page into text for comparison.
 */
#include "ReportFixture.h"

#include "common/NumberPicture.h"
#include "report/Page.h"

namespace fixture {

QStringList fields()
{
    return {"ID", "NOM", "VILLE", "MONTANT", "ACTIF", "NAISSANCE"};
}

std::unique_ptr<report::MemoryRowSource> people(int count, const QStringList& cities, int perCity)
{
    QList<QVariantList> rows;
    for (int i = 0; i < count; ++i) {
        const int id = i + 1;
        // City index is (i / perCity) % cities.size(): with two cities and perCity 2, rows 0 and 1
        // get the first city, rows 2 and 3 the second, and row 4 the first again. The birth day
        // stays within 1 to 28, so every date is valid.
        rows.push_back({id, QStringLiteral("Client %1").arg(id), cities.value((i / perCity) % cities.size()),
                        id * 10 + 0.5, id % 2 == 0, QDate(1970 + id % 40, 1 + id % 12, 1 + id % 28)});
    }
    return std::make_unique<report::MemoryRowSource>(fields(), rows);
}

QVector<report::ReportColumn> columns()
{
    QFont data("DejaVu Sans");
    data.setPointSize(9);
    QFont title = data;
    title.setBold(true);
    auto make = [&](const QString& t, const QString& field, int width) {
        report::ReportColumn c;
        c.title = t;
        c.fieldName = field;
        c.width = width;
        c.dataFont = data;
        c.titleFont = title;
        return c;
    };
    // Column widths add up to 40 + 200 + 120 + 90 = 450.
    QVector<report::ReportColumn> cols{make("N°", "ID", 40), make("Nom", "NOM", 200),
                                       make("Ville", "VILLE", 120), make("Montant", "MONTANT", 90)};
    cols[0].alignment = Qt::AlignRight;
    cols[3].alignment = Qt::AlignRight;
    // Only MONTANT has a total, printed with the same picture as its cells.
    cols[3].total = report::TotalType::Sum;
    cols[3].totalMask = "### ##0.00";
    cols[3].format.picture = "### ##0.00";
    return cols;
}

report::ReportSettings settings(const QString& title)
{
    report::ReportSettings s;
    s.title = title;
    s.page.marginTop = 10;
    s.page.marginLeft = 10;
    s.page.marginRight = 10;
    s.options.showProgress = false;
    return s;
}

double amountSum(int first, int end)
{
    double sum = 0;
    // Row index i has ID i + 1, as in people(): first 0, end 2 gives 10.5 + 20.5 = 31.
    for (int i = first; i < end; ++i)
        sum += (i + 1) * 10 + 0.5;
    return sum;
}

// Keeps a copy of the whole settings to put back in the destructor, so the test changes only what
// it sets here.
FrenchFormats::FrenchFormats() : m_saved(common::formatSettings())
{
    common::formatSettings().decimalSeparator = u',';
    common::formatSettings().shortDateFormat = QStringLiteral("dd/MM/yyyy");
}

FrenchFormats::~FrenchFormats()
{
    common::formatSettings() = m_saved;
}

QString money(double v)
{
    return common::formatPicture(v, QStringLiteral("### ##0.00"));
}

QStringList cells(const report::Page& page, int column)
{
    QStringList out;
    for (const report::PageItem& item : page.items)
        if (item.kind == report::PageItem::Kind::Text && item.role == report::ItemRole::Cell
            && item.column == column)
            out << item.text;
    return out;
}

QStringList dump(const report::Page& page)
{
    QStringList out;
    // Kind and role are written as numbers and the box with three decimals, so small moves in
    // position show up in the comparison.
    for (const report::PageItem& i : page.items)
        out << QStringLiteral("%1|%2|%3,%4,%5,%6|%7|%8")
                   .arg(int(i.kind))
                   .arg(int(i.role))
                   .arg(i.rect.x(), 0, 'f', 3)
                   .arg(i.rect.y(), 0, 'f', 3)
                   .arg(i.rect.width(), 0, 'f', 3)
                   .arg(i.rect.height(), 0, 'f', 3)
                   .arg(i.text, i.font.toString());
    return out;
}

} // namespace fixture
