/*
 * Defines the error base and the French run-time messages, each msg function filling its argument
 * into a fixed text.
 */
#include "common/Errors.h"

namespace common {

// The UTF-8 copy is made once here, so what() returns a pointer that lasts as long as the error.
Error::Error(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

namespace msg {
QString notAnInteger(const QString& text)
{
    return QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(text);
}
QString rangeCheck() { return QStringLiteral("Erreur de vérification des limites"); }
QString integerOverflow() { return QStringLiteral("Débordement de capacité pour un entier"); }
QString badDataType(const QString& name)
{
    return QStringLiteral("Type de données incorrect pour '%1'").arg(name);
}
} // namespace msg

} // namespace common
