#include "db/DbError.h"

#include <QSqlError>

namespace db {

DbError::DbError(QString message, QString nativeCode)
    : common::Error(std::move(message)), m_nativeCode(std::move(nativeCode))
{
}

DbError DbError::fromSql(const QSqlError& error, const QString& context)
{
    // The database's text first: it is what the user can act on. Qt puts the
    // server's message in databaseText() and its own in driverText().
    QString text = error.databaseText().trimmed();
    const QString driver = error.driverText().trimmed();
    // SQLite's text is "not an error" when the driver itself refused the call
    // (several statements at once): the driver's text then says why.
    if (text.isEmpty() || text.compare(u"not an error", Qt::CaseInsensitive) == 0)
        text = driver;
    if (text.isEmpty())
        text = QStringLiteral("Erreur de base de données");
    if (!context.isEmpty())
        text = context + QStringLiteral(" : ") + text;
    return DbError(text, error.nativeErrorCode());
}

namespace msg {
QString emptyDataset()
{
    return QStringLiteral("Impossible d'effectuer cette opération sur un ensemble de données vide");
}
QString fieldNotFound(const QString& field)
{
    return QStringLiteral("Champ '%1' non trouvé").arg(field);
}
QString datasetClosed()
{
    return QStringLiteral("Impossible d'effectuer cette opération sur un ensemble de données fermé");
}
QString notEditing()
{
    return QStringLiteral("L'ensemble de données n'est pas en mode édition ou insertion");
}
QString readOnlyDataset()
{
    return QStringLiteral("Impossible de modifier un ensemble de données en lecture seule");
}
QString readOnlyField(const QString& field)
{
    return QStringLiteral("Le champ '%1' ne peut pas être modifié").arg(field);
}
QString rowNotFound(int affected)
{
    if (affected == 0)
        return QStringLiteral("Enregistrement introuvable : il a été modifié ou supprimé par un autre utilisateur");
    return QStringLiteral("La mise à jour a touché %1 enregistrements au lieu d'un seul").arg(affected);
}
QString notConnected()
{
    return QStringLiteral("Connexion à la base de données fermée");
}
} // namespace msg

} // namespace db
