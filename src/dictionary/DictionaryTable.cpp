/*
 * DictionaryTable checks both name columns of a row before handing it to Table's insert or update.
 * A row missing either name never reaches the writer, and the refusal surfaces as a common::Error
 * carrying unnamedEntryMessage.
 */
#include "dictionary/DictionaryTable.h"

#include "common/Errors.h"
#include "db/Field.h"

namespace dictionary {

QString DictionaryTable::unnamedEntryMessage()
{
    return QStringLiteral(
        "Cette entrée du dictionnaire n'est pas enregistrée : il lui manque le nom du fichier ou du champ.\n"
        "Remplissez les colonnes « Fichier » et « Champ » (choisissez « TOUS » dans la liste pour voir "
        "la colonne « Fichier »), ou supprimez la ligne avec Ctrl+Suppr.");
}

void DictionaryTable::checkNames(const db::Row& values) const
{
    // A name made of spaces is no name either.
    for (const char* name : {"Nom_table", "Field_name"}) {
        const int at = fieldByName(QLatin1String(name))->index();
        // A row shorter than the column's index counts as missing the name. A value of "   " fails
        // as well.
        if (at >= values.size() || values.at(at).toString().trimmed().isEmpty())
            throw common::Error(unnamedEntryMessage());
    }
}

QVariant DictionaryTable::writeInsert(const db::Row& values, const std::vector<bool>& changed)
{
    checkNames(values);
    return db::Table::writeInsert(values, changed);
}

void DictionaryTable::writeUpdate(const db::Row& before, const db::Row& values, const std::vector<bool>& changed)
{
    checkNames(values);
    db::Table::writeUpdate(before, values, changed);
}

} // namespace dictionary
