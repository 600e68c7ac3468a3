#include "grid/ColumnFilter.h"

#include <QCollator>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace grid {

ColumnFilter ColumnFilter::value(const QString& text)
{
    ColumnFilter f;
    f.m_active = true;
    f.m_value = text.trimmed().isEmpty() ? QString() : text;
    return f;
}

ColumnFilter ColumnFilter::empty()
{
    return value(QString());
}

bool ColumnFilter::accepts(const QString& shownText) const
{
    if (!m_active)
        return true;
    if (m_value.isEmpty())
        return shownText.trimmed().isEmpty();
    return shownText == m_value;
}

void FilterChoicesBuilder::add(const QString& shownText)
{
    if (shownText.trimmed().isEmpty()) {
        m_choices.hasEmpty = true;
        return;
    }
    if (m_seen.contains(shownText))
        return;
    m_seen.insert(shownText);
    m_choices.values.append(shownText);
}

FilterChoices FilterChoicesBuilder::take()
{
    sortFilterValues(m_choices.values);
    m_seen.clear();
    return std::exchange(m_choices, FilterChoices());
}

namespace {

// The number a shown text stands for, as number pictures print them: digit
// groups separated by spaces ("1 234"), a decimal point or comma, an
// optional currency sign ("12,50 €"). Empty when the text is no number.
std::optional<double> shownNumber(const QString& text)
{
    QString plain;
    plain.reserve(text.size());
    for (const QChar ch : text) {
        if (ch.isSpace() || ch == QChar(0x20AC))
            continue;
        plain += ch == u',' ? QChar(u'.') : ch;
    }
    bool ok = false;
    const double d = plain.toDouble(&ok);
    if (!ok || plain.isEmpty())
        return std::nullopt;
    return d;
}

} // namespace

void sortFilterValues(QStringList& values)
{
    // Numbers first, in number order; then texts as the user's locale sorts
    // them (digits inside a text in number order too). Texts that differ
    // only by letter case stay in a fixed order thanks to the exact
    // comparison last.
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    struct Key {
        QString text;
        std::optional<double> number;
    };
    std::vector<Key> keys;
    keys.reserve(std::size_t(values.size()));
    for (const QString& v : values)
        keys.push_back({v, shownNumber(v)});
    std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
        if (a.number.has_value() != b.number.has_value())
            return a.number.has_value();
        if (a.number && *a.number != *b.number)
            return *a.number < *b.number;
        const int c = collator.compare(a.text, b.text);
        return c != 0 ? c < 0 : a.text < b.text;
    });
    for (std::size_t i = 0; i < keys.size(); ++i)
        values[qsizetype(i)] = keys[i].text;
}

} // namespace grid
