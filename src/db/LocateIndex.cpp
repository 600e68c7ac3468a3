/*
 * Indexes row numbers by a text key built from chosen fields, so a lookup by values finds all
 * matching rows at once. add() files each row under keyOf(row). find() builds the same key from
 * the searched values and returns the stored list, or null when nothing matches. Rows that share a
 * key keep every row number, in the order they were added.
 */
#include "db/LocateIndex.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace db {

LocateIndex::LocateIndex(std::vector<int> fields, bool caseInsensitive)
    : m_fields(std::move(fields)), m_caseInsensitive(caseInsensitive)
{
}

bool LocateIndex::usesField(int field) const
{
    return std::find(m_fields.begin(), m_fields.end(), field) != m_fields.end();
}

QString LocateIndex::keyText(const QVariant& v)
{
    // Null has its own fixed key text, kept apart from the empty string's key.
    if (v.isNull())
        return QStringLiteral("\x01");
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // Whole doubles below 9e15 in magnitude print as integers, so 3.0 and an integer 3 both
        // key as "3". Other doubles use 17 significant digits.
        if (std::trunc(d) == d && std::fabs(d) < 9e15)
            return QString::number(qlonglong(d));
        return QString::number(d, 'g', 17);
    }
    case QMetaType::QDateTime:
        return v.toDateTime().toString(Qt::ISODateWithMs);
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    default:
        return v.toString();
    }
}

QString LocateIndex::keyOf(const Row& row) const
{
    if (m_fields.size() == 1) {
        const QString k = keyText(row.at(m_fields.front()));
        return m_caseInsensitive ? k.toCaseFolded() : k;
    }
    QString key;
    for (int f : m_fields) {
        key += keyText(row.at(f));
        // A separator follows each part, so ("ab","c") and ("a","bc") give different keys.
        key += QChar(0x1f);
    }
    return m_caseInsensitive ? key.toCaseFolded() : key;
}

void LocateIndex::add(int rowNumber, const Row& row)
{
    m_rows[keyOf(row)].append(rowNumber);
}

const QVector<int>* LocateIndex::find(const QVariantList& values) const
{
    QString key;
    if (values.size() == 1) {
        key = keyText(values.front());
    } else {
        for (const QVariant& v : values) {
            key += keyText(v);
            key += QChar(0x1f);
        }
    }
    if (m_caseInsensitive)
        key = key.toCaseFolded();
    const auto it = m_rows.constFind(key);
    // Null means that no added row has these values.
    return it == m_rows.constEnd() ? nullptr : &*it;
}

} // namespace db
