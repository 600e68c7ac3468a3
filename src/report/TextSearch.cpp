#include "report/TextSearch.h"

#include "report/Page.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>

namespace report {

namespace {

bool isSpace(char16_t u)
{
    return u == u' ' || u == 0x00A0 || u == 0x2007 || u == 0x2009 || u == 0x202F || u == u'\t';
}

// The key of any text, through the Unicode compatibility decomposition:
// letters and their accents set apart, the accents dropped, case folded.
void appendDecomposedKey(QStringView text, QString& out)
{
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

// The keys of the accented letters of French and its neighbours (U+00C0 to
// U+00FF, Œ and œ), one or two characters each, worked out once by the
// decomposition itself, so that a text made of them and of ASCII is folded
// character by character with the same result, ten times quicker.
struct LatinKeys {
    std::array<std::array<char16_t, 2>, 0x42> keys{};  // U+00C0..U+00FF, then Œ and œ; 0: none
    LatinKeys()
    {
        for (int i = 0; i < int(keys.size()); ++i) {
            const char16_t u = i < 0x40 ? char16_t(0xC0 + i) : char16_t(0x152 + (i - 0x40));
            QString key;
            appendDecomposedKey(QStringView(&u, 1), key);
            if (key.size() >= 1 && key.size() <= 2)
                keys[i] = {key[0].unicode(), key.size() > 1 ? key[1].unicode() : char16_t(0)};
        }
    }
    // The key of `u`, or nullptr when `u` is not one of these letters.
    const std::array<char16_t, 2>* of(char16_t u) const
    {
        const int i = u >= 0xC0 && u <= 0xFF ? u - 0xC0 : u == 0x152 || u == 0x153 ? 0x40 + (u - 0x152) : -1;
        return i >= 0 && keys[i][0] != 0 ? &keys[i] : nullptr;
    }
};

const LatinKeys& latinKeys()
{
    static const LatinKeys keys;
    return keys;
}

enum class Script { Ascii, Latin, Other };

// Whether a text holds only ASCII and spaces, also accented Latin letters,
// or anything else.
Script scriptOf(QStringView text)
{
    Script script = Script::Ascii;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80 || isSpace(u))
            continue;
        if (!latinKeys().of(u))
            return Script::Other;
        script = Script::Latin;
    }
    return script;
}

char16_t foldAscii(char16_t u)
{
    if (u >= u'A' && u <= u'Z')
        return u + (u'a' - u'A');
    return u >= 0x80 || u == u'\t' ? u' ' : u;  // the spaces are all that is left above ASCII
}

// Appends the key of a text of ASCII, spaces and accented Latin letters.
template<typename Out>
void appendLatinKey(QStringView text, Out& out)
{
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u >= 0xC0 && !isSpace(u)) {
            const auto& key = *latinKeys().of(u);
            out.append(QChar(key[0]));
            if (key[1])
                out.append(QChar(key[1]));
        } else {
            out.append(QChar(foldAscii(u)));
        }
    }
}

// Appends the key of `text` to `out`.
void appendKey(QStringView text, QString& out)
{
    if (scriptOf(text) == Script::Other)
        appendDecomposedKey(text, out);
    else
        appendLatinKey(text, out);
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
    // One pass folds the text (ASCII, spaces and accented Latin letters) into
    // a buffer on the stack; any other character sends the text the general
    // way. A key may be longer than its text (œ: oe).
    QVarLengthArray<char16_t, 256> folded(text.size() * 2);
    char16_t* out = folded.data();
    const LatinKeys* latin = nullptr;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80) {
            *out++ = foldAscii(u);
            continue;
        }
        if (isSpace(u)) {
            *out++ = u' ';
            continue;
        }
        if (!latin)
            latin = &latinKeys();
        const auto* key = latin->of(u);
        if (!key) {
            m_buffer.resize(0);
            appendDecomposedKey(text, m_buffer);
            return m_buffer.contains(m_key);
        }
        *out++ = (*key)[0];
        if ((*key)[1])
            *out++ = (*key)[1];
    }
    const char16_t* t = folded.constData();
    const char16_t* k = QStringView(m_key).utf16();
    for (const char16_t* last = out - m; t <= last; ++t)
        if (*t == *k && std::equal(k + 1, k + m, t + 1))
            return true;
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
