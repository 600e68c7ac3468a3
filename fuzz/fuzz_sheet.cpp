// Spreadsheet output: the first byte picks the case, the rest is text.
//  - even: a number picture turned into a sheet number format; a picture
//    with a digit placeholder must give a format, and no format may end
//    inside a quoted text or after a lone backslash (the spreadsheet would
//    refuse the file).
//  - odd: cells (split at byte 0x1F) written as one CSV row and read back as
//    a spreadsheet reads it: every cell comes back whole, a formula-like text
//    with its leading apostrophe.
#include "FuzzSupport.h"

#include "report/SheetWriter.h"

#include <QBuffer>
#include <QStringList>
#include <QVector>

namespace {

// Splits one CSV row (";" separated, '"' quoted, doubled quotes inside),
// ended by CR LF.
QStringList readCsvRow(const QString& line, bool& ok)
{
    QStringList cells;
    QString cell;
    bool quoted = false;
    bool wasQuoted = false;
    ok = true;
    qsizetype i = 0;
    for (; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < line.size() && line.at(i + 1) == u'"') {
                    cell += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += c;
            }
        } else if (c == u'"' && cell.isEmpty() && !wasQuoted) {
            quoted = wasQuoted = true;
        } else if (c == u';') {
            cells << cell;
            cell.clear();
            wasQuoted = false;
        } else if (c == u'\r' && line.mid(i) == QStringLiteral("\r\n")) {
            break;
        } else if (c == u'"' || (wasQuoted && !quoted)) {
            ok = false;   // a quote inside an unquoted cell, or text after a closing quote
            return cells;
        } else {
            cell += c;
        }
    }
    if (quoted || i >= line.size())
        ok = false;   // unclosed quote, or no CR LF at the end
    cells << cell;
    return cells;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const QString input = fuzz::text(data + 1, size - 1);
    if (data[0] % 2 == 0) {
        const QString format = report::sheetNumberFormat(input);
        if ((input.contains(u'#') || input.contains(u'0')) && format.isEmpty())
            fuzz::broken("a picture with placeholders gave no format", input);
        // A backslash takes the next character as it is; quotes open and
        // close a literal text. The format must end outside both.
        bool inQuotes = false;
        bool escaped = false;
        for (QChar c : format) {
            if (escaped)
                escaped = false;
            else if (c == u'"')
                inQuotes = !inQuotes;
            else if (c == u'\\' && !inQuotes)
                escaped = true;
        }
        if (inQuotes || escaped)
            fuzz::broken("unbalanced quote in a sheet format", input + QStringLiteral(" -> ") + format);
        return 0;
    }
    const QStringList texts = input.split(QChar(0x1F));
    QVector<report::SheetCell> cells;
    for (const QString& t : texts)
        cells << report::SheetCell::ofText(t);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const auto writer = report::makeCsvWriter(buffer);
    writer->writeRow(cells, false);
    if (!writer->finish())
        fuzz::broken("the CSV writer failed on a buffer", input);
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        fuzz::broken("no byte order mark", input);
    bool ok = false;
    const QStringList back = readCsvRow(QString::fromUtf8(bytes.mid(3)), ok);
    if (!ok || back.size() != texts.size())
        fuzz::broken("the CSV row does not read back", input);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QString& t = texts.at(i);
        const bool formulaLike = !t.isEmpty() && QStringLiteral("=+-@\t\r").contains(t.front());
        if (back.at(i) != (formulaLike ? u'\'' + t : t))
            fuzz::broken("a CSV cell came back changed", t + QStringLiteral(" -> ") + back.at(i));
    }
    return 0;
}
