#pragma once
#include <QString>
#include <QByteArray>
#include <exception>

namespace common {

// Base of every failure the program reports to the user. The message is the
// French text shown as it stands; what() gives it in UTF-8 for std:: callers.
class Error : public std::exception {
public:
    explicit Error(QString message);
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A text that is not a correct integer ("'%s' n'est pas une valeur entière correcte").
class ConvertError : public Error {
public:
    using Error::Error;
};

// An integer result or a conversion that does not fit a signed 32-bit integer.
class RangeError : public Error {
public:
    using Error::Error;
};

// Messages of the run-time library, in French, used by several layers.
namespace msg {
QString notAnInteger(const QString& text);   // "'12a' n'est pas une valeur entière correcte"
QString rangeCheck();                         // "Erreur de vérification des limites"
QString integerOverflow();                    // "Débordement de capacité pour un entier"
QString badDataType(const QString& name);     // "Type de données incorrect pour 'Width'"
} // namespace msg

} // namespace common
