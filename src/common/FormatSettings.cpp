/*
 * Derives number, currency and date settings from the system locale, keeps one shared copy for the
 * process, and formats currency amounts and dates with them. formatSettings() builds its copy on
 * first call and returns a reference, so a change made through it reaches every later call that
 * takes the default settings. formatDate() writes purely numeric formats itself and passes every
 * other format to QDate::toString.
 */
#include "common/FormatSettings.h"
#include "common/NumberText.h"

#include <QDate>
#include <QLocale>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>

namespace common {

FormatSettings systemFormatSettings()
{
    QLocale loc = QLocale::system();
    if (loc.language() == QLocale::C)
        loc = QLocale(QLocale::French, QLocale::France);
    FormatSettings fs;
    fs.decimalSeparator = loc.decimalPoint().isEmpty() ? QChar(u',') : loc.decimalPoint().at(0);
    fs.thousandSeparator = loc.groupSeparator().isEmpty() ? QChar(u' ') : loc.groupSeparator().at(0);
    // Where the decimal separator is a comma, lists are separated by semicolons.
    fs.listSeparator = fs.decimalSeparator == u',' ? QChar(u';') : QChar(u',');
    fs.currencyString = loc.currencySymbol(QLocale::CurrencySymbol);
    if (fs.currencyString.isEmpty())
        fs.currencyString = QStringLiteral("€");
    // The placement code is read off a formatted 1.0: with "€" and a sample of "1,00 €",
    // symbolFirst is false and the no-break space makes spaced true, so currencyFormat is 3.
    const QString sample = loc.toCurrencyString(1.0);
    const bool symbolFirst = sample.startsWith(fs.currencyString);
    const bool spaced = sample.contains(QChar(u' ')) || sample.contains(QChar(0xA0))
        || sample.contains(QChar(0x202F));
    fs.currencyFormat = symbolFirst ? (spaced ? 2 : 0) : (spaced ? 3 : 1);
    fs.currencyDecimals = 2;
    fs.shortDateFormat = loc.dateFormat(QLocale::ShortFormat);
    // A two-digit year becomes four, so "dd/MM/yy" turns into "dd/MM/yyyy".
    if (!fs.shortDateFormat.contains(QStringLiteral("yyyy")))
        fs.shortDateFormat.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return fs;
}

FormatSettings& formatSettings()
{
    static FormatSettings fs = systemFormatSettings();
    return fs;
}

QString formatCurrency(double value, const FormatSettings& fs)
{
    const int decimals = fs.currencyDecimals;
    const QString digits = fixedNumberText(std::fabs(value), decimals);
    QString intPart = digits.section(u'.', 0, 0);
    const QString frac = decimals > 0 ? digits.section(u'.', 1, 1) : QString();
    // Separators go in from the right, every three digits: "1234567" gets one at index 4, then one
    // at index 1, giving "1 234 567". Index 0 is never reached, so no separator leads the number.
    for (int i = intPart.size() - 3; i > 0; i -= 3)
        intPart.insert(i, fs.thousandSeparator);
    QString number = intPart;
    if (decimals > 0)
        number += fs.decimalSeparator + frac;
    QString out;
    switch (fs.currencyFormat) {
    case 0: out = fs.currencyString + number; break;
    case 1: out = number + fs.currencyString; break;
    case 2: out = fs.currencyString + u' ' + number; break;
    default: out = number + u' ' + fs.currencyString; break;
    }
    // A value that rounds to zero is not negative.
    const bool negative =
        value < 0 && std::any_of(digits.cbegin(), digits.cend(), [](QChar c) { return c >= u'1' && c <= u'9'; });
    return negative ? u'-' + out : out;
}

QString formatDate(const QDate& date, const QString& format)
{
    // Invalid dates, and years that do not fit four digits, go to Qt unchanged.
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return date.toString(format);
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);   // one conversion from the day number for all three
    QVarLengthArray<QChar, 16> out;
    auto put = [&](int value, int width) {  // zero-padded to `width` digits
        int div = 1;
        for (int k = 1; k < width; ++k)
            div *= 10;
        for (; div > 0; div /= 10)
            out.append(QChar(u'0' + value / div % 10));
    };
    // The format is read in runs of one repeated character. Only exact runs of dd, MM and yyyy are
    // written here, so "d" or "MMM" sends the whole format to Qt, while separators are copied run
    // by run.
    for (int i = 0; i < format.size();) {
        const QChar c = format[i];
        int run = 1;
        while (i + run < format.size() && format[i + run] == c)
            ++run;
        if (c == u'd' && run == 2)
            put(day, 2);
        else if (c == u'M' && run == 2)
            put(month, 2);
        else if (c == u'y' && run == 4)
            put(year, 4);
        else if (c.isLetter() || c == u'\'')
            return date.toString(format);  // names, short forms, quoted text: Qt's own
        else
            out.append(format.constData() + i, run);
        i += run;
    }
    return QString(out.constData(), out.size());
}

} // namespace common
