/*
 * Encodes and decodes comma-separated item lists. Decode walks the text once with a shared index,
 * reading a quoted or bare item, then the blanks and at most one comma after it.
 */
#include "data/CommaText.h"

namespace data::CommaText {

namespace {

// Code 0 is not a blank, so a NUL character stays inside a bare item.
bool isBlank(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= 32;
}

bool needsQuotes(const QString& item)
{
    for (QChar c : item)
        if (isBlank(c) || c == u'"' || c == u',')
            return true;
    return false;
}

} // namespace

QString encode(const QStringList& items)
{
    if (items.isEmpty())
        return QString();
    // A lone empty item is written as a pair of quotes, because an empty text decodes to an empty
    // list.
    if (items.size() == 1 && items.front().isEmpty())
        return QStringLiteral("\"\"");
    QString text;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            text += u',';
        const QString& item = items.at(i);
        if (needsQuotes(item)) {
            QString inner = item;
            inner.replace(u"\""_qs, u"\"\""_qs);
            text += u'"' + inner + u'"';
        } else {
            // An empty item among others is written bare: ["", "a"] gives ",a", which decodes back
            // to ["", "a"].
            text += item;
        }
    }
    return text;
}

QStringList decode(const QString& text)
{
    QStringList items;
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && isBlank(text.at(i)))
            ++i;
    };
    skipBlanks();
    while (i < n) {
        QString item;
        if (text.at(i) == u'"') {
            // Quoted item: up to the next quote not followed by another one;
            // an unclosed quote runs to the end of the text.
            ++i;
            while (i < n) {
                if (text.at(i) == u'"') {
                    if (i + 1 < n && text.at(i + 1) == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text.at(i++);
            }
        } else {
            const qsizetype start = i;
            // Blanks end a bare item just as a comma does, so "a b" decodes to two items, "a" and
            // "b".
            while (i < n && !isBlank(text.at(i)) && text.at(i) != u',')
                ++i;
            item = text.mid(start, i - start);
        }
        items.append(item);
        skipBlanks();
        if (i < n && text.at(i) == u',') {
            // A comma that is the last character adds a final empty item: "a," gives ["a", ""].
            if (i == n - 1)
                items.append(QString());
            ++i;
            skipBlanks();
        }
    }
    return items;
}

} // namespace data::CommaText
