/*
 * Finds a table name by a linear, case-insensitive scan of the list.
 */
#include "data/TableList.h"

namespace data {

int TableList::indexOf(const QString& name) const
{
    // With duplicates the first match wins: "clients" finds "Clients" at 0 even when "CLIENTS"
    // follows.
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace data
