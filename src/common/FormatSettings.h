#pragma once
#include <QChar>
#include <QString>

class QDate;

namespace common {

// The process's locale format settings, read once from the user's locale
// (French when the system locale is the neutral "C" one) and changeable at run
// time, as the main window does with the list separator.
struct FormatSettings {
    QChar decimalSeparator = u',';
    QChar thousandSeparator = QChar(0x202F); // narrow no-break space, as in French
    QChar listSeparator = u';';
    QString currencyString = QStringLiteral("€");
    // Where the currency string goes: 0 "€1", 1 "1€", 2 "€ 1", 3 "1 €".
    int currencyFormat = 3;
    int currencyDecimals = 2;
    QString shortDateFormat = QStringLiteral("dd/MM/yyyy");
};

FormatSettings& formatSettings();

// Settings derived from the system locale; what formatSettings() starts with.
FormatSettings systemFormatSettings();

// A value in the locale's currency format: grouped thousands, the currency
// decimals, the currency string placed as currencyFormat says.
QString formatCurrency(double value, const FormatSettings& fs = formatSettings());

// QDate::toString(format), written directly for the formats made of "dd",
// "MM", "yyyy" and separators ("dd/MM/yyyy"), which a report prints for
// every date cell; any other format goes to QDate::toString.
QString formatDate(const QDate& date, const QString& format);

} // namespace common
