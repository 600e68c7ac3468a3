#pragma once
#include <QString>
#include <QStringView>
#include <QVarLengthArray>
#include <QVector>

#include <array>

namespace report {

struct Page;

// The form in which texts are compared by a search: letter case folded,
// accents dropped ("Élodie" reads "elodie"), the ligatures œ and æ written
// out, and every kind of space (the no-break and narrow no-break spaces that
// group thousands included) read as a plain space. Nothing else changes, so
// "1 234,50" typed with ordinary spaces finds the number as it is printed.
QString searchKey(QStringView text);

// Which pairs of neighbouring characters the search keys of a page's texts
// hold, as 512 bits. A key holding a pair that the page lacks is on no text
// of the page: a later search passes over that page without laying it out
// again. Never wrong that way; a page may still hold every pair of a key
// without holding the key.
class PageFingerprint {
public:
    void add(QStringView key);
    // Whether texts with these keys may hold `key`; always for a key of
    // fewer than two characters.
    bool mayContain(QStringView key) const;

private:
    static int bit(char16_t first, char16_t second);
    std::array<quint64, 8> m_bits{};
};

// Whether texts contain one query, compared by their search keys. The
// query's surrounding spaces are ignored; an empty query matches nothing.
class TextMatcher {
public:
    explicit TextMatcher(QStringView query = {});

    bool isEmpty() const { return m_key.isEmpty(); }
    // The query's search key.
    const QString& key() const { return m_key; }
    bool matches(QStringView text) const;
    // The indexes of the page's text items whose drawn text matches, in
    // page order. What is searched is what the page prints: a number as it is
    // formatted, a text shortened with "…" only as far as it is printed.
    // With `fingerprint`, every text item's key is added to it.
    QVector<int> matchingItems(const Page& page, PageFingerprint* fingerprint = nullptr) const;

private:
    using Buffer = QVarLengthArray<char16_t, 256>;
    // The key of `text`, in `buffer` or m_buffer; valid until the next call.
    QStringView fold(QStringView text, Buffer& buffer) const;
    bool keyIn(QStringView folded) const;

    QString m_key;
    mutable QString m_buffer;  // the key of a text that is not Latin, reused
};

} // namespace report
