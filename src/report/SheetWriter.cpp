/*
 * Turns the application's number pictures, currency settings and short date format into
 * spreadsheet number-format codes, and builds the cells a sheet writer receives. pictureShape()
 * splits a picture into parts. The integer part and the fraction part are then rebuilt: plain text
 * is quoted with literal(), integer placeholders are rewritten by integerCode(), and fraction
 * placeholders are copied.
 */
#include "report/SheetWriter.h"

#include "common/FormatSettings.h"
#include "common/NumberPicture.h"

#include <algorithm>

namespace report {

namespace {

bool isPlaceholder(QChar c) { return c == u'#' || c == u'0'; }

// Characters printed as they are, quoted so that the sheet never reads them
// as codes ("m" a month, "E" an exponent...).
QString literal(const QString& text)
{
    // Each run of ordinary characters gets one pair of quotes. A double quote closes the run and
    // is written as \", so ab"c becomes "ab"\""c", and an empty text gives an empty code.
    QString out;
    bool open = false;
    for (QChar c : text) {
        if (c == u'"') {
            if (open)
                out += u'"';
            open = false;
            out += QStringLiteral("\\\"");
            continue;
        }
        if (!open)
            out += u'"';
        open = true;
        out += c;
    }
    if (open)
        out += u'"';
    return out;
}

// The integer placeholders of a picture (`middle`, from its first to its
// last integer placeholder) as the sheet writes them: a "0" forces every
// digit to its right, as the picture does.
QString integerCode(const common::PictureShape& shape, const QString& middle)
{
    // With a gap, the code has at least four positions, with the forced digits as 0 and a comma
    // three from the right. For 6 placeholders with 1 forced, ######0 becomes ###,##0; for 2 with
    // 1 forced, it becomes #,##0.
    if (!shape.gap.isNull()) {
        QString code = QString(std::max(4, shape.placeholders) - shape.forced, u'#') + QString(shape.forced, u'0');
        code.insert(code.size() - 3, u',');
        return code;
    }
    // Literals inside the digits stay where they are.
    QString code;
    int index = 0;
    QString pending;
    for (QChar c : middle) {
        if (isPlaceholder(c)) {
            code += literal(pending);
            pending.clear();
            // Placeholders are counted across the literals: the first placeholders minus forced
            // become #, and the rest become 0.
            code += index++ < shape.placeholders - shape.forced ? u'#' : u'0';
        } else {
            pending += c;
        }
    }
    return code + literal(pending);
}

} // namespace

SheetCell SheetCell::ofText(const QString& text)
{
    SheetCell cell;
    cell.kind = text.isEmpty() ? Kind::Empty : Kind::Text;
    cell.text = text;
    return cell;
}

SheetCell SheetCell::ofNumber(double number, const QString& numberFormat)
{
    SheetCell cell;
    cell.kind = Kind::Number;
    cell.number = number;
    cell.numberFormat = numberFormat;
    return cell;
}

SheetWriter::~SheetWriter() = default;

QString sheetNumberFormat(const QString& picture)
{
    const common::PictureShape shape = common::pictureShape(picture);
    if (!shape.anyPlaceholder)
        return {};
    const QString& intPic = shape.intPic;
    QString code;
    // Without an integer placeholder, the whole integer part is printed as text.
    if (shape.firstPh < 0) {
        code = literal(intPic);
    } else {
        code = literal(intPic.left(shape.firstPh))
               + integerCode(shape, intPic.mid(shape.firstPh, shape.lastPh - shape.firstPh + 1))
               + literal(intPic.mid(shape.lastPh + 1));
    }
    // A picture without a point has no fraction part.
    if (!picture.contains(u'.'))
        return code;
    // With a point but no decimals, the fraction text is kept as a literal and no point is
    // written.
    if (shape.decimals == 0)
        return code + literal(shape.fracPic);
    code += u'.';
    QString pending;
    for (QChar c : shape.fracPic) {
        if (isPlaceholder(c)) {
            // Fraction placeholders keep their # or 0, and any text between them is quoted in
            // place.
            code += literal(pending) + c;
            pending.clear();
        } else {
            pending += c;
        }
    }
    return code + literal(pending);
}

QString sheetCurrencyFormat(const common::FormatSettings& fs)
{
    QString number = QStringLiteral("#,##0");
    // currencyDecimals adds that many zeros; for example, 2 gives #,##0.00.
    if (fs.currencyDecimals > 0)
        number += u'.' + QString(fs.currencyDecimals, u'0');
    // Case 0 puts the symbol before the number and case 1 after it; case 2 puts it before with a
    // space, and any other value after with a space.
    switch (fs.currencyFormat) {
    case 0: return literal(fs.currencyString) + number;
    case 1: return number + literal(fs.currencyString);
    case 2: return literal(fs.currencyString + u' ') + number;
    default: return number + literal(u' ' + fs.currencyString);
    }
}

QString sheetDateFormat(const common::FormatSettings& fs, bool withTime)
{
    QString code;
    // Day and year letters are copied, M becomes the sheet's m, separators stay, single quotes are
    // dropped and other characters are quoted. For example, dd/MM/yyyy gives dd/mm/yyyy.
    for (QChar c : fs.shortDateFormat) {
        if (c == u'd' || c == u'y')
            code += c;
        else if (c == u'M')
            code += u'm';
        else if (c == u'/' || c == u'-' || c == u'.' || c == u' ')
            code += c;
        else if (c != u'\'')
            code += literal(QString(c));
    }
    if (withTime)
        code += QStringLiteral(" hh:mm:ss");
    return code;
}

} // namespace report
