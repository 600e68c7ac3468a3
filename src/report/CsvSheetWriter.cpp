// The CSV writer: text as French spreadsheets open it.
#include "report/SheetWriter.h"

#include <QIODevice>
#include <QLocale>

namespace report {

namespace {

// Pending text is written out once it reaches 1 MiB (1 << 20 bytes), which keeps memory bounded on
// large sheets.
constexpr qsizetype kFlushBytes = 1 << 20;

// The shortest decimal text that reads back as the same number, with a
// decimal comma and no exponent.
QString numberText(double value)
{
    // Example: 0.1 gives "0,1" and 1e20 gives "100000000000000000000". Negative zero would print
    // as "-0" and is shown as 0 instead.
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (text == QStringLiteral("-0"))
        text = QStringLiteral("0");
    text.replace(u'.', u',');
    return text;
}

QString escaped(QString text)
{
    // A spreadsheet would run a text beginning like a formula; a leading
    // apostrophe keeps it a text.
    if (!text.isEmpty() && QStringLiteral("=+-@\t\r").contains(text.front()))
        text.prepend(u'\'');
    // The apostrophe is added before the quoting check, so -a;b becomes '-a;b and is then wrapped
    // in quotes. Inner double quotes are doubled.
    if (text.contains(u';') || text.contains(u'"') || text.contains(u'\n') || text.contains(u'\r')) {
        text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        text = u'"' + text + u'"';
    }
    return text;
}

class CsvSheetWriter final : public SheetWriter {
public:
    explicit CsvSheetWriter(QIODevice& out) : m_out(out) { m_buffer = QByteArray("\xEF\xBB\xBF"); }

    // Column widths and frozen rows have no meaning in CSV, so both calls do nothing.
    void setColumnWidths(const QVector<int>&) override {}
    void freezeRows(int) override {}

    // The second argument is ignored; every row is written the same way.
    void writeRow(const QVector<SheetCell>& cells, bool) override
    {
        QString line;
        for (int i = 0; i < cells.size(); ++i) {
            // Cells are joined by semicolons, and each row ends with CRLF before being appended as
            // UTF-8.
            if (i > 0)
                line += u';';
            line += cellText(cells[i]);
        }
        line += QStringLiteral("\r\n");
        m_buffer += line.toUtf8();
        if (m_buffer.size() >= kFlushBytes)
            flush();
    }

    bool finish() override
    {
        flush();
        return m_ok;
    }

private:
    static QString cellText(const SheetCell& cell)
    {
        switch (cell.kind) {
        case SheetCell::Kind::Empty:
            return {};
        case SheetCell::Kind::Text:
            return escaped(cell.text);
        case SheetCell::Kind::Number:
            return numberText(cell.number);
        case SheetCell::Kind::Date:
            // A cell without a valid date falls back to its text, escaped like any text cell.
            return cell.date.isValid() ? cell.date.toString(QStringLiteral("dd/MM/yyyy")) : escaped(cell.text);
        case SheetCell::Kind::DateTime:
            return cell.date.isValid() ? cell.date.toString(QStringLiteral("dd/MM/yyyy")) + u' '
                                             + cell.time.toString(QStringLiteral("hh:mm:ss"))
                                       : escaped(cell.text);
        case SheetCell::Kind::Time:
            return cell.time.toString(QStringLiteral("hh:mm:ss"));
        }
        return {};
    }

    void flush()
    {
        // Once a write falls short, m_ok stays false and later buffers are cleared without being
        // written, so finish reports the failure.
        if (m_ok && !m_buffer.isEmpty() && m_out.write(m_buffer) != m_buffer.size())
            m_ok = false;
        m_buffer.clear();
    }

    QIODevice& m_out;
    QByteArray m_buffer;
    bool m_ok = true;
};

} // namespace

std::unique_ptr<SheetWriter> makeCsvWriter(QIODevice& out)
{
    return std::make_unique<CsvSheetWriter>(out);
}

} // namespace report
