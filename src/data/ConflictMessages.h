#pragma once
#include <QString>

namespace db {
class Dataset;
}

namespace data {

// The French message of a save that finds a report definition, or a
// dictionary entry, changed on another workstation since it was opened.
QString definitionConflictMessage(const QString& name);
QString entryConflictMessage(const QString& table, const QString& field);
// The message of a layout save whose definition was deleted elsewhere.
QString definitionDeletedMessage(const QString& name);

// Makes a dataset over ParaReportSystem / ParaMPD name the definition (by
// its Nom) or the entry (by its table and column) in that message.
void nameDefinitionsInConflicts(db::Dataset& definitions);
void nameEntriesInConflicts(db::Dataset& entries);

} // namespace data
