/*
 * Tests the shared helpers: rounding to int with range errors, overflow-checked integer
 * arithmetic, text to integer parsing, number pictures, general and fixed number texts, dates,
 * currency, and the guarded runner that turns exceptions into error dialogs. Each `_data` slot
 * builds named rows that the slot of the same name reads back with QFETCH, so one test body runs
 * once per row. Expected texts use a comma as decimal separator, matching the FormatSettings each
 * test sets up. ScriptedDialogs records error messages instead of showing them, so the error
 * handler test can read what would have been shown.
 */
#include "common/Errors.h"
#include "common/ErrorHandler.h"
#include "common/FormatSettings.h"
#include "common/NumberPicture.h"
#include "common/NumberText.h"
#include "common/Rounding.h"
#include "support/ScriptedDialogs.h"

#include <cmath>
#include <cstring>
#include <QtTest>
#include <limits>
#include <random>

class TestCommon : public QObject {
    Q_OBJECT
private slots:
    void rounding_data();
    void rounding();
    void roundingOutOfRange_data();
    void roundingOutOfRange();
    void guardedArithmetic();
    void strToInt_data();
    void strToInt();
    void picture_data();
    void picture();
    void picturesInTurn();
    void numberTexts_data();
    void numberTexts();
    void shortDate_data();
    void shortDate();
    void currency_data();
    void currency();
    void errorHandlerShowsMessageAndGoesOn();
};

void TestCommon::rounding_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("expected");
    // An exact half goes to the even neighbour, unlike the picture formatting below, where 1234.5
    // prints "1 235".
    QTest::newRow("half goes to even, down") << 2.5 << 2;
    QTest::newRow("half goes to even, up") << 3.5 << 4;
    QTest::newRow("negative half") << -2.5 << -2;
    QTest::newRow("just above half") << 2.5000001 << 3;
    // 960 / 25.4 is 37.795…, so 38; the next row, 20160 / 25.4, is 793.70…, so 794.
    QTest::newRow("10 mm at 96 dpi") << 10 * 96 / 25.4 << 38;
    QTest::newRow("A4 width at 96 dpi") << 210 * 96 / 25.4 << 794;
    // Both ends of int32 are reachable exactly.
    QTest::newRow("int32 max") << 2147483647.0 << std::numeric_limits<int>::max();
    QTest::newRow("int32 min") << -2147483648.0 << std::numeric_limits<int>::min();
}

void TestCommon::rounding()
{
    QFETCH(double, value);
    QFETCH(int, expected);
    QCOMPARE(common::R(value), expected);
}

void TestCommon::roundingOutOfRange_data()
{
    QTest::addColumn<double>("value");
    QTest::newRow("above int32") << 2147483648.0;
    QTest::newRow("below int32") << -2147483649.0;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN();
}

void TestCommon::roundingOutOfRange()
{
    QFETCH(double, value);
    // Values just outside int32, infinity and NaN must raise RangeError, not wrap or give a
    // garbage int.
    QVERIFY_THROWS_EXCEPTION(common::RangeError, common::R(value));
}

void TestCommon::guardedArithmetic()
{
    // Held in 64 bits so that max + 1 and -max - 1 can be formed as arguments without overflowing.
    const std::int64_t max = std::numeric_limits<int>::max();
    QCOMPARE(common::checkedAdd(max - 1, 1), int(max));
    QVERIFY_THROWS_EXCEPTION(common::RangeError, common::checkedAdd(max, 1));
    QVERIFY_THROWS_EXCEPTION(common::RangeError, common::checkedSub(-max - 1, 1));
    // 65536 × 32768 is 2^31, one past int32 max; the next line's -2^31 is exactly int32 min and
    // fits.
    QVERIFY_THROWS_EXCEPTION(common::RangeError, common::checkedMul(65536, 32768));
    QCOMPARE(common::checkedMul(-65536, 32768), std::numeric_limits<int>::min());
    QVERIFY_THROWS_EXCEPTION(common::RangeError, common::toInt32(max + 1));
    // half truncates toward zero: -17 gives -8, not -9.
    QCOMPARE(common::half(17), 8);
    QCOMPARE(common::half(-17), -8);
}

void TestCommon::strToInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << "690" << true << 690;
    QTest::newRow("negative") << "-8" << true << -8;
    QTest::newRow("plus sign") << "+12" << true << 12;
    // A leading "$" marks hexadecimal: "$1F" is 31.
    QTest::newRow("hexadecimal") << "$1F" << true << 31;
    QTest::newRow("int32 min") << "-2147483648" << true << std::numeric_limits<int>::min();
    QTest::newRow("trailing letter") << "12a" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("sign alone") << "-" << false << 0;
    QTest::newRow("decimal") << "1.5" << false << 0;
    // One past int32 max fails, while int32 min on the row above is accepted.
    QTest::newRow("too large") << "2147483648" << false << 0;
    QTest::newRow("inner blank") << "1 2" << false << 0;
}

void TestCommon::strToInt()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);
    if (ok) {
        QCOMPARE(common::StrToInt(text), value);
        return;
    }
    // The result is ignored; only the ConvertError and its message, which quotes the text as
    // given, are checked.
    try {
        common::StrToInt(text);
        QFAIL("no error raised");
    } catch (const common::ConvertError& e) {
        QCOMPARE(e.message(), QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(text));
    }
}

namespace {

// Plain UTF-8 strings so the table can be a constant array, read by both picture_data and
// picturesInTurn.
struct PictureCase {
    const char* name;
    double value;
    const char* picture;
    const char* expected;
};

// Twenty cases; "#" places drop when empty, "0" forces a digit, and groups go on past the picture,
// so 1234567890 with "### ###" prints "1 234 567 890"; -0.001 rounds to "0,00" with no sign.
const PictureCase kPictureCases[] = {
    {"thousands", 1234567.0, "### ###", "1 234 567"},
    {"small, gap dropped", 12.0, "### ###", "12"},
    {"zero with # only prints nothing", 0.0, "### ###", ""},
    {"beyond the picture, grouped", 1234567890.0, "### ###", "1 234 567 890"},
    {"rounded to integer", 1234.5, "### ###", "1 235"},
    {"forced zero", 0.5, "### ##0.00", "0,50"},
    {"two decimals", 1234.567, "### ###.00", "1 234,57"},
    {"six decimals", 1.5, "### ###.000000", "1,500000"},
    {"currency", 1234.5, "### ###.00 €", "1 234,50 €"},
    {"negative", -1234.5, "### ###.00 €", "-1 234,50 €"},
    {"negative rounding to zero", -0.001, "### ##0.00", "0,00"},
    {"optional decimals", 2.5, "0.##", "2,5"},
    {"optional decimals all zero", 2.0, "0.##", "2"},
    {"prefix literal kept", 42.0, "N° ###", "N° 42"},
    {"no placeholder", 3.25, "", "3,25"},
    // With no integer placeholder every integer digit still prints, before the separator.
    {"no integer placeholder", 1234.5, ".00", "1234,50"},
    {"no integer placeholder, below one", 0.5, ".00", ",50"},
    {"no integer placeholder, literal first", 1234.5, "x.00", "x1234,50"},
    {"no integer placeholder, negative", -12.34, "€ .0", "€ -12,3"},
    {"no integer placeholder, optional decimals", 1234.0, ".##", "1234"},
};

} // namespace

void TestCommon::picture_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("expected");
    for (const PictureCase& c : kPictureCases)
        QTest::newRow(c.name) << c.value << QString::fromUtf8(c.picture) << QString::fromUtf8(c.expected);
}

void TestCommon::picture()
{
    QFETCH(double, value);
    QFETCH(QString, picture);
    QFETCH(QString, expected);
    common::FormatSettings fs;
    // Only the decimal separator is set; the spaces in the expected texts come from the pictures.
    fs.decimalSeparator = u',';
    QCOMPARE(common::formatPicture(value, picture, fs), expected);
    // The number the text shows (what a spreadsheet cell holds) prints the same.
    const double shown = common::picturedValue(value, picture);
    QCOMPARE(common::formatPicture(shown, picture, fs), expected);
    // A value that rounds to zero, such as -0.001, must come back as +0.0, not -0.0.
    QVERIFY(!(shown == 0.0 && std::signbit(shown)));
}

// A column after another, each with its own picture, more pictures than
// are kept parsed at once: every value keeps the form of its own picture.
void TestCommon::picturesInTurn()
{
    common::FormatSettings fs;
    fs.decimalSeparator = u',';
    // Three passes over all twenty cases in turn, so each picture comes back after the others have
    // been used and must still give its own form.
    for (int round = 0; round < 3; ++round)
        for (const PictureCase& c : kPictureCases)
            QCOMPARE(common::formatPicture(c.value, QString::fromUtf8(c.picture), fs), QString::fromUtf8(c.expected));
}

void TestCommon::shortDate_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    const QDate day(2024, 3, 5);
    QTest::newRow("French") << day << "dd/MM/yyyy" << "05/03/2024";
    QTest::newRow("ISO") << day << "yyyy-MM-dd" << "2024-03-05";
    QTest::newRow("month first") << day << "MM/dd/yyyy" << "03/05/2024";
    // A year below 1000 is padded to four digits: 987 prints "0987".
    QTest::newRow("year below 1000, padded") << QDate(987, 11, 30) << "dd.MM.yyyy" << "30.11.0987";
    QTest::newRow("short forms") << day << "d/M/yy" << "5/3/24";
    // The month abbreviation is the English "Mar", whatever the system language.
    QTest::newRow("month name") << day << "dd MMM yyyy" << "05 Mar 2024";
    QTest::newRow("quoted text") << day << "'le' dd/MM/yyyy" << "le 05/03/2024";
    // The expected text is Qt's own for this pattern, so formatDate must agree with
    // QDate::toString here.
    QTest::newRow("five y") << day << "dd/MM/yyyyy" << QDate(2024, 3, 5).toString("dd/MM/yyyyy");
    // An invalid date gives an empty text.
    QTest::newRow("invalid date") << QDate() << "dd/MM/yyyy" << "";
}

void TestCommon::shortDate()
{
    QFETCH(QDate, date);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QCOMPARE(common::formatDate(date, format), expected);
}

void TestCommon::currency_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("expected");
    // Format 3 puts the symbol after with a space, 0 puts it first, 1 after with no space.
    QTest::newRow("symbol after, spaced") << 1234.5 << 3 << "1 234,50 €";
    QTest::newRow("millions") << 1234567.891 << 3 << "1 234 567,89 €";
    QTest::newRow("negative") << -1234.5 << 3 << "-1 234,50 €";
    // A value that rounds to zero prints without a minus sign.
    QTest::newRow("negative rounding to zero") << -0.001 << 3 << "0,00 €";
    QTest::newRow("symbol first") << 12.0 << 0 << "€12,00";
    QTest::newRow("symbol after, joined") << 12.0 << 1 << "12,00€";
}

void TestCommon::currency()
{
    QFETCH(double, value);
    QFETCH(int, format);
    QFETCH(QString, expected);
    common::FormatSettings fs;
    fs.decimalSeparator = u',';
    fs.thousandSeparator = u' ';
    fs.currencyString = QStringLiteral("€");
    fs.currencyFormat = format;
    QCOMPARE(common::formatCurrency(value, fs), expected);
}

void TestCommon::errorHandlerShowsMessageAndGoesOn()
{
    ScriptedDialogs dialogs;
    // Each guarded call catches its exception and lets the test go on; the call that throws
    // nothing adds no message, so exactly two are recorded, in order.
    common::runGuarded([] { throw common::ConvertError(common::msg::notAnInteger("12a")); });
    common::runGuarded([] { throw std::runtime_error("boom"); });
    common::runGuarded([] {});
    QCOMPARE(dialogs.errors, QStringList({"'12a' n'est pas une valeur entière correcte", "boom"}));
}

void TestCommon::numberTexts_data()
{
    QTest::addColumn<QList<double>>("values");
    // Each family holds 40001 values, from make(-20000) to make(20000).
    auto family = [](const char* name, auto make) {
        QList<double> values;
        for (int i = -20000; i <= 20000; ++i)
            values << make(i);
        QTest::newRow(name) << values;
    };
    family("whole numbers", [](int i) { return double(i) * 7919; });
    family("cents", [](int i) { return i / 100.0; });
    family("thousandths", [](int i) { return i * 0.001; });
    family("exact halves of cents", [](int i) { return i * 0.005; });
    family("thirds", [](int i) { return i / 3.0; });
    family("tiny", [](int i) { return i * 1e-7; });
    family("15 digits and beyond", [](int i) { return i * 1e13 + i * 0.5; });
    family("exact halves past 15 digits", [](int i) { return 1e15 / 7 + i + 0.5; });
    QList<double> powers;
    // From 1e-320, a subnormal, to 1e308, six values per power: the power, its negative, five
    // times it, the double just below it, one just below the next power, and half of it plus a
    // half.
    for (int e = -320; e <= 308; ++e) {
        const double p = std::pow(10.0, e);
        powers << p << -p << 5 * p << std::nextafter(p, 0.0) << 9.999999999999995 * p << 0.5 * p + 0.5;
    }
    QTest::newRow("powers of ten, subnormals") << powers;
    QList<double> special{0.0, -0.0, std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(),
                          1e15, 999999999999999.0, 0.0001, 0.00001, 2.675, 1.005, 0.125};
    QTest::newRow("zeros, infinities, edges") << special;
    // A fixed seed, so the 40000 bit patterns, NaNs, infinities and subnormals among them, are the
    // same on every run.
    std::mt19937_64 random(20261213);
    QList<double> bits;
    while (bits.size() < 40000) {
        const quint64 b = random();
        double v;
        // memcpy copies the 64 bits into a double without breaking aliasing rules.
        std::memcpy(&v, &b, sizeof v);
        bits << v;
    }
    QTest::newRow("any bit pattern") << bits;
}

// The texts written from the shortest digits are those of Qt's general
// conversion for every kind of value, with a point or a comma.
void TestCommon::numberTexts()
{
    QFETCH(QList<double>, values);
    for (double v : values) {
        QString general = QString::number(v, 'g', 15);
        QCOMPARE(common::generalNumberText(v), general);
        // With a comma the text must be Qt's with its point replaced, e.g. "0.125" becomes
        // "0,125".
        QCOMPARE(common::generalNumberText(v, u','), general.replace(u'.', u','));
        const double magnitude = std::fabs(v);
        // The fixed-decimals check uses the magnitude only and skips infinities, NaN and anything
        // above 1e30.
        if (!std::isfinite(magnitude) || magnitude > 1e30)
            continue;
        for (int decimals : {0, 1, 2, 3, 4, 6}) {
            if (common::fixedNumberText(magnitude, decimals) != QString::number(magnitude, 'f', decimals))
                QFAIL(qPrintable(QStringLiteral("%1 with %2 decimals: %3 instead of %4")
                                     .arg(magnitude, 0, 'g', 17)
                                     .arg(decimals)
                                     .arg(common::fixedNumberText(magnitude, decimals),
                                          QString::number(magnitude, 'f', decimals))));
        }
    }
}

QTEST_MAIN(TestCommon)
#include "tst_common.moc"
