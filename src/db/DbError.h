#pragma once
#include "common/Errors.h"

class QSqlError;

namespace db {

// The one exception type for database failures. The message is the server's
// or driver's own text (for instance PostgreSQL's
// 'FATAL:  database "x" does not exist' or SQLite's "unable to open database
// file"); nativeCode() is the server's error code when it gave one.
class DbError : public common::Error {
public:
    explicit DbError(QString message, QString nativeCode = {});
    const QString& nativeCode() const noexcept { return m_nativeCode; }

    // A DbError from a failed Qt Sql call; `context` is added in front when
    // the server's text alone would not say what failed.
    static DbError fromSql(const QSqlError& error, const QString& context = {});

private:
    QString m_nativeCode;
};

// French messages of the data-access layer.
namespace msg {
QString emptyDataset();                          // "Impossible d'effectuer cette opération sur un ensemble de données vide"
QString fieldNotFound(const QString& field);     // "Champ 'X' non trouvé"
QString datasetClosed();                         // "Impossible d'effectuer cette opération sur un ensemble de données fermé"
QString notEditing();                            // "L'ensemble de données n'est pas en mode édition ou insertion"
QString readOnlyDataset();                       // "Impossible de modifier un ensemble de données en lecture seule"
QString readOnlyField(const QString& field);     // "Le champ 'X' ne peut pas être modifié"
QString rowNotFound(int affected);               // update/delete that touched `affected` rows instead of one
QString notConnected();                          // "Connexion à la base de données fermée"
} // namespace msg

} // namespace db
