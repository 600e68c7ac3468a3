#pragma once
#include <QString>
#include <QStringList>

namespace data {

// The names of the user tables and views of the connected database: kept in
// the order added, not sorted, duplicates kept; look-ups ignore letter case.
class TableList {
public:
    void append(const QString& name) { m_names.append(name); }
    void clear() { m_names.clear(); }
    int size() const { return int(m_names.size()); }
    bool isEmpty() const { return m_names.isEmpty(); }
    const QString& at(int i) const { return m_names.at(i); }
    // Index of the first name equal to `name` ignoring case, or -1.
    int indexOf(const QString& name) const;
    bool contains(const QString& name) const { return indexOf(name) >= 0; }
    const QStringList& toStringList() const { return m_names; }

private:
    QStringList m_names;
};

} // namespace data
