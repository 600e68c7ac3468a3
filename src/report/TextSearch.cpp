#include "report/TextSearch.h"

#include "report/Page.h"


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
    const qsizetype m = m_key.size();
    if (m == 0)
        return false;
    // Most texts hold only ASCII and spaces: compared here, folded on the
    // fly; any other text takes the general way, whose key may be longer
    // than the text.
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u >= 0x80 && !isSpace(u)) {
            m_buffer.resize(0);
            appendKey(text, m_buffer);
            return m_buffer.contains(m_key);
        }
    }
    auto fold = [](char16_t u) -> char16_t {
        if (u >= u'A' && u <= u'Z')
            return u + (u'a' - u'A');
        return u >= 0x80 || u == u'\t' ? u' ' : u;  // only spaces are left above ASCII
    };
    const char16_t* t = text.utf16();
    const char16_t* k = QStringView(m_key).utf16();
    for (qsizetype i = 0, last = text.size() - m; i <= last; ++i) {
        qsizetype j = 0;
        while (j < m && fold(t[i + j]) == k[j])
            ++j;
        if (j == m)
            return true;
    }
    return false;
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
