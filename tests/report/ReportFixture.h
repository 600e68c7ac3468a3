#pragma once
// Small reports for the tests: people with a city, an amount and a flag.
#include "common/FormatSettings.h"
#include "report/ReportColumn.h"
#include "report/ReportSettings.h"
#include "report/RowSource.h"

#include <QDate>
#include <QStringList>
#include <QVector>
#include <memory>

namespace report {
struct Page;
}

namespace fixture {

// Fields: ID, NOM, VILLE, MONTANT, ACTIF, NAISSANCE.
QStringList fields();
// `count` rows, in groups of cities given in order (each city repeated
// `perCity` rows); amounts are ID * 10 + 0.5.
std::unique_ptr<report::MemoryRowSource> people(int count, const QStringList& cities = {"Lyon"},
                                                int perCity = 1000000);
// ID, NOM, VILLE, and MONTANT summed with "### ##0.00".
QVector<report::ReportColumn> columns();
// House settings with a title, as the layout window gives them.
report::ReportSettings settings(const QString& title = QStringLiteral("Clients"));
// Sum of MONTANT over rows [first, end).
double amountSum(int first, int end);
// French separators and dates (decimal comma, dd/MM/yyyy) for the life of
// the object; the settings in force before come back after it.
class FrenchFormats {
public:
    FrenchFormats();
    ~FrenchFormats();
    FrenchFormats(const FrenchFormats&) = delete;
    FrenchFormats& operator=(const FrenchFormats&) = delete;

private:
    common::FormatSettings m_saved;
};

// An amount as the columns' "### ##0.00" prints it.
QString money(double v);
// Texts of one column's cells on a page, top to bottom.
QStringList cells(const report::Page& page, int column);
// Every item of a page as one comparable text: kind, role, box, text, font.
QStringList dump(const report::Page& page);

} // namespace fixture
