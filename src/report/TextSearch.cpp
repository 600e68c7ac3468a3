#include "report/TextSearch.h"

#include "report/Page.h"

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

QStringView TextMatcher::fold(QStringView text, Buffer& buffer) const
{
    // One pass folds the text (ASCII, spaces and accented Latin letters) into
    // a buffer on the stack; any other character sends the text the general
    // way. A key may be longer than its text (œ: oe).
    buffer.resize(text.size() * 2);
    char16_t* out = buffer.data();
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
            return m_buffer;
        }
        *out++ = (*key)[0];
        if ((*key)[1])
            *out++ = (*key)[1];
    }
    return QStringView(buffer.constData(), out - buffer.constData());
}

bool TextMatcher::keyIn(QStringView folded) const
{
    const qsizetype m = m_key.size();
    if (folded.size() < m)
        return false;
    const char16_t* t = folded.utf16();
    const char16_t* k = QStringView(m_key).utf16();
    for (const char16_t* last = t + folded.size() - m; t <= last; ++t)
        if (*t == *k && std::equal(k + 1, k + m, t + 1))
            return true;
    return false;
}

bool TextMatcher::matches(QStringView text) const
{
    if (m_key.isEmpty())
        return false;
    Buffer buffer;
    return keyIn(fold(text, buffer));
}

QVector<int> TextMatcher::matchingItems(const Page& page, PageFingerprint* fingerprint) const
{
    QVector<int> out;
    if (m_key.isEmpty())
        return out;
    Buffer buffer;
    for (int i = 0; i < page.items.size(); ++i) {
        const PageItem& item = page.items[i];
        if (item.kind != PageItem::Kind::Text)
            continue;
        const QStringView folded = fold(item.text, buffer);
        if (fingerprint)
            fingerprint->add(folded);
        if (keyIn(folded))
            out << i;
    }
    return out;
}

int PageFingerprint::bit(char16_t first, char16_t second)
{
    return int(((quint32(first) * 31u + quint32(second)) * 2654435761u) >> 23);  // 0 to 511
}

void PageFingerprint::add(QStringView key)
{
    for (qsizetype i = 1; i < key.size(); ++i) {
        const int b = bit(key[i - 1].unicode(), key[i].unicode());
        m_bits[b / 64] |= quint64(1) << (b % 64);
    }
}

bool PageFingerprint::mayContain(QStringView key) const
{
    for (qsizetype i = 1; i < key.size(); ++i) {
        const int b = bit(key[i - 1].unicode(), key[i].unicode());
        if (!(m_bits[b / 64] & (quint64(1) << (b % 64))))
            return false;
    }
    return true;
}

} // namespace report
