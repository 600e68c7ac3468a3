/*
 * Builds the French conflict and deletion messages, and installs on the catalogue and dictionary
 * datasets the callbacks that fill these messages from the conflicting row. Each callback reads
 * its names with valueIn from the row passed as asRead, not from the dataset's current field
 * values.
 */
#include "data/ConflictMessages.h"

#include "db/Dataset.h"

namespace data {

QString definitionConflictMessage(const QString& name)
{
    return QStringLiteral("La définition '%1' a été modifiée sur un autre poste depuis son ouverture ; "
                          "rouvrez-la pour voir ses nouvelles valeurs.")
        .arg(name);
}

QString entryConflictMessage(const QString& table, const QString& field)
{
    // The two-argument arg fills %1 and %2 in one pass, so a table name containing "%2" is not
    // substituted again.
    return QStringLiteral("L'entrée du dictionnaire '%1.%2' a été modifiée sur un autre poste depuis son "
                          "ouverture ; annulez la modification et rouvrez le dictionnaire pour voir ses "
                          "nouvelles valeurs.")
        .arg(table, field);
}

QString definitionDeletedMessage(const QString& name)
{
    return QStringLiteral("La définition '%1' a été supprimée sur un autre poste depuis son ouverture : la mise "
                          "en page n'est pas enregistrée. Pour la garder, créez une définition dans le catalogue "
                          "et refaites-y la mise en page.")
        .arg(name);
}

void nameDefinitionsInConflicts(db::Dataset& definitions)
{
    // The lambda captures nothing: it is given the dataset and the row on each call.
    definitions.setConflictMessage([](const db::Dataset& dataset, const db::Row& asRead) {
        return definitionConflictMessage(dataset.valueIn(asRead, QStringLiteral("Nom")).toString());
    });
}

void nameEntriesInConflicts(db::Dataset& entries)
{
    entries.setConflictMessage([](const db::Dataset& dataset, const db::Row& asRead) {
        return entryConflictMessage(dataset.valueIn(asRead, QStringLiteral("Nom_table")).toString(),
                                    dataset.valueIn(asRead, QStringLiteral("Field_name")).toString());
    });
}

} // namespace data
