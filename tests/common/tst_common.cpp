#include "common/Errors.h"
#include "common/ErrorHandler.h"
#include "common/FormatSettings.h"
#include "common/NumberPicture.h"
#include "common/Rounding.h"
#include "support/ScriptedDialogs.h"

#include <cmath>
#include <QtTest>
#include <limits>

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
    void currency_data();
    void currency();
    void errorHandlerShowsMessageAndGoesOn();
};

void TestCommon::rounding_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("half goes to even, down") << 2.5 << 2;
    QTest::newRow("half goes to even, up") << 3.5 << 4;
    QTest::newRow("negative half") << -2.5 << -2;
    QTest::newRow("just above half") << 2.5000001 << 3;
    QTest::newRow("10 mm at 96 dpi") << 10 * 96 / 25.4 << 38;
    QTest::newRow("A4 width at 96 dpi") << 210 * 96 / 25.4 << 794;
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
    QVERIFY_THROWS_EXCEPTION(common::RangeError, common::R(value));
}

void TestCommon::guardedArithmetic()
{
    const std::int64_t max = std::numeric_limits<int>::max();
    QCOMPARE(common::checkedAdd(max - 1, 1), int(max));
    QVERIFY_THROWS_EXCEPTION(common::RangeError, common::checkedAdd(max, 1));
    QVERIFY_THROWS_EXCEPTION(common::RangeError, common::checkedSub(-max - 1, 1));
    QVERIFY_THROWS_EXCEPTION(common::RangeError, common::checkedMul(65536, 32768));
    QCOMPARE(common::checkedMul(-65536, 32768), std::numeric_limits<int>::min());
    QVERIFY_THROWS_EXCEPTION(common::RangeError, common::toInt32(max + 1));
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
    QTest::newRow("hexadecimal") << "$1F" << true << 31;
    QTest::newRow("int32 min") << "-2147483648" << true << std::numeric_limits<int>::min();
    QTest::newRow("trailing letter") << "12a" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("sign alone") << "-" << false << 0;
    QTest::newRow("decimal") << "1.5" << false << 0;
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
    try {
        common::StrToInt(text);
        QFAIL("no error raised");
    } catch (const common::ConvertError& e) {
        QCOMPARE(e.message(), QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(text));
    }
}

void TestCommon::picture_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("expected");
    QTest::newRow("thousands") << 1234567.0 << "### ###" << "1 234 567";
    QTest::newRow("small, gap dropped") << 12.0 << "### ###" << "12";
    QTest::newRow("zero with # only prints nothing") << 0.0 << "### ###" << "";
    QTest::newRow("beyond the picture, grouped") << 1234567890.0 << "### ###" << "1 234 567 890";
    QTest::newRow("rounded to integer") << 1234.5 << "### ###" << "1 235";
    QTest::newRow("forced zero") << 0.5 << "### ##0.00" << "0,50";
    QTest::newRow("two decimals") << 1234.567 << "### ###.00" << "1 234,57";
    QTest::newRow("six decimals") << 1.5 << "### ###.000000" << "1,500000";
    QTest::newRow("currency") << 1234.5 << "### ###.00 €" << "1 234,50 €";
    QTest::newRow("negative") << -1234.5 << "### ###.00 €" << "-1 234,50 €";
    QTest::newRow("negative rounding to zero") << -0.001 << "### ##0.00" << "0,00";
    QTest::newRow("optional decimals") << 2.5 << "0.##" << "2,5";
    QTest::newRow("optional decimals all zero") << 2.0 << "0.##" << "2";
    QTest::newRow("prefix literal kept") << 42.0 << "N° ###" << "N° 42";
    QTest::newRow("no placeholder") << 3.25 << "" << "3,25";
    // With no integer placeholder every integer digit still prints, before the separator.
    QTest::newRow("no integer placeholder") << 1234.5 << ".00" << "1234,50";
    QTest::newRow("no integer placeholder, below one") << 0.5 << ".00" << ",50";
    QTest::newRow("no integer placeholder, literal first") << 1234.5 << "x.00" << "x1234,50";
    QTest::newRow("no integer placeholder, negative") << -12.34 << "€ .0" << "€ -12,3";
    QTest::newRow("no integer placeholder, optional decimals") << 1234.0 << ".##" << "1234";
}

void TestCommon::picture()
{
    QFETCH(double, value);
    QFETCH(QString, picture);
    QFETCH(QString, expected);
    common::FormatSettings fs;
    fs.decimalSeparator = u',';
    QCOMPARE(common::formatPicture(value, picture, fs), expected);
    // The number the text shows (what a spreadsheet cell holds) prints the same.
    const double shown = common::picturedValue(value, picture);
    QCOMPARE(common::formatPicture(shown, picture, fs), expected);
    QVERIFY(!(shown == 0.0 && std::signbit(shown)));
}

void TestCommon::currency_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("expected");
    QTest::newRow("symbol after, spaced") << 1234.5 << 3 << "1 234,50 €";
    QTest::newRow("millions") << 1234567.891 << 3 << "1 234 567,89 €";
    QTest::newRow("negative") << -1234.5 << 3 << "-1 234,50 €";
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
    common::runGuarded([] { throw common::ConvertError(common::msg::notAnInteger("12a")); });
    common::runGuarded([] { throw std::runtime_error("boom"); });
    common::runGuarded([] {});
    QCOMPARE(dialogs.errors, QStringList({"'12a' n'est pas une valeur entière correcte", "boom"}));
}

QTEST_MAIN(TestCommon)
#include "tst_common.moc"
