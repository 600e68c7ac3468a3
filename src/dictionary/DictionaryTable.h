#pragma once
#include "db/Table.h"

namespace dictionary {

// The dictionary's dataset over ParaMPD. It refuses to store an entry
// without a table name (Nom_table) or a column name (Field_name): the
// synchronisation never finds such an entry, and the dictionary window,
// whose views select entries by these names, could neither show nor delete
// it again. The refusal is a French message; the row stays pending, as for
// any refused post, until it is completed or dropped.
class DictionaryTable : public db::Table {
public:
    using db::Table::Table;

    // The message of the refusal.
    static QString unnamedEntryMessage();

protected:
    QVariant writeInsert(const db::Row& values, const std::vector<bool>& changed) override;
    void writeUpdate(const db::Row& before, const db::Row& values, const std::vector<bool>& changed) override;

private:
    void checkNames(const db::Row& values) const;
};

} // namespace dictionary
