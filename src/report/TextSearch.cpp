#include "report/TextSearch.h"

#include "report/Page.h"

#include <QVarLengthArray>

namespace report {

namespace {

bool isSpace(char16_t u)
{
    return u == u' ' || u == 0x00A0 || u == 0x2007 || u == 0x2009 || u == 0x202F || u == u'\t';
}

// Appends the key of `text` to `out`. Most printed texts (numbers, codes,
// plain names) are ASCII with perhaps a grouping space: those are folded
// character by character; any other text goes through the Unicode
// decomposition, which costs about ten times more.
void appendKey(QStringView text, QString& out)
{
    bool simple = true;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u >= 0x80 && !isSpace(u)) {
            simple = false;
            break;
        }
    }
    if (simple) {
        for (const QChar ch : text) {
            const char16_t u = ch.unicode();
            if (u >= u'A' && u <= u'Z')
                out += QChar(u + (u'a' - u'A'));
            else
                out += isSpace(u) ? QChar(u' ') : ch;
        }
        return;
    }
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_KD).toCaseFolded();
    for (const QChar ch : decomposed) {
        const char16_t u = ch.unicode();
        if (ch.category() == QChar::Mark_NonSpacing)
            continue;  // the accents the decomposition set apart
        if (u == 0x0153)
            out += QLatin1String("oe");
        else if (u == 0x00E6)
            out += QLatin1String("ae");
        else if (u == 0x00DF)
            out += QLatin1String("ss");
        else
            out += isSpace(u) ? QChar(u' ') : ch;
    }
}

} // namespace

QString searchKey(QStringView text)
{
    QString out;
    out.reserve(text.size());
    appendKey(text, out);
    return out;
}

TextMatcher::TextMatcher(QStringView query) : m_key(searchKey(query).trimmed()) {}

bool TextMatcher::matches(QStringView text) const
{
    if (m_key.isEmpty())
        return false;
    // Most texts are folded here into a buffer on the stack; a text holding
    // other characters than ASCII and spaces takes the general way.
    QVarLengthArray<char16_t, 256> folded;
    folded.reserve(text.size());
    for (const QChar ch : text) {
        char16_t u = ch.unicode();
        if (u >= 0x80) {
            if (!isSpace(u)) {
                m_buffer.resize(0);
                appendKey(text, m_buffer);
                return m_buffer.contains(m_key);
            }
            u = u' ';
        } else if (u >= u'A' && u <= u'Z') {
            u += u'a' - u'A';
        } else if (u == u'\t') {
            u = u' ';
        }
        folded.append(u);
    }
    return folded.size() >= m_key.size() && QStringView(folded.data(), folded.size()).contains(m_key);
}

QVector<int> TextMatcher::matchingItems(const Page& page) const
{
    QVector<int> out;
    for (int i = 0; i < page.items.size(); ++i) {
        const PageItem& item = page.items[i];
        if (item.kind == PageItem::Kind::Text && matches(item.text))
            out << i;
    }
    return out;
}

} // namespace report
