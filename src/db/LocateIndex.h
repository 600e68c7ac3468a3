#pragma once
#include "db/Dataset.h"

#include <QHash>
#include <QString>
#include <QVector>
#include <vector>

namespace db {

// A hash of the shown rows by the values of one or more columns, so that a
// look-up costs one hash probe instead of a scan. Holds row numbers (stable
// while the dataset is open); the caller maps them to shown positions.
class LocateIndex {
public:
    LocateIndex(std::vector<int> fields, bool caseInsensitive);

    bool covers(const std::vector<int>& fields, bool caseInsensitive) const
    {
        return fields == m_fields && caseInsensitive == m_caseInsensitive;
    }
    bool usesField(int field) const;

    void add(int rowNumber, const Row& row);
    // Row numbers whose key equals `values`, in the order they were added.
    const QVector<int>* find(const QVariantList& values) const;

    // The key text of a value; equal values of different types (5 and 5.0,
    // true and 1) give the same key.
    static QString keyText(const QVariant& value);

private:
    QString keyOf(const Row& row) const;

    std::vector<int> m_fields;
    bool m_caseInsensitive;
    QHash<QString, QVector<int>> m_rows;
};

} // namespace db
