#pragma once
#include <QString>
#include <QStringView>
#include <QVector>

namespace report {

struct Page;

// The form in which texts are compared by a search: letter case folded,
// accents dropped ("Élodie" reads "elodie"), the ligatures œ and æ written
// out, and every kind of space (the no-break and narrow no-break spaces that
// group thousands included) read as a plain space. Nothing else changes, so
// "1 234,50" typed with ordinary spaces finds the number as it is printed.
QString searchKey(QStringView text);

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
    QVector<int> matchingItems(const Page& page) const;

private:
    QString m_key;
    mutable QString m_buffer;  // the key of the text being compared, reused
};

} // namespace report
