#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

namespace catalogue {

// What a definition's FROM text gives: its field names, or why they cannot
// be known (a French message).
struct FromFields {
    bool known = false;
    QStringList names;
    QString problem;
};

// The field names of FROM texts, each read once: typing an expression, or
// coming back to a FROM text already read, never runs the statement again.
// A FROM text that fails is kept with its failure too.
class FromFieldCache {
public:
    // Reads the names of a FROM text; throws common::Error (French) when the
    // statement fails.
    using Reader = std::function<QStringList(const QString& fromText)>;

    explicit FromFieldCache(Reader reader);

    // An empty (blank) FROM text is not run.
    FromFields fieldsOf(const QString& fromText);

private:
    Reader m_reader;
    QHash<QString, FromFields> m_known;
};

// The verdict on a group expression as the user types it.
struct ExpressionVerdict {
    enum class State { Valid, Invalid, Unchecked };
    State state = State::Valid;
    QString message;   // shown under the edit (French)
    QString details;   // what its tooltip adds: the fields of the FROM
};

// Checks `expression` against the fields of the definition's FROM. Blank is
// valid (the report is not grouped). When the fields are not known the
// syntax alone is checked and a correct expression stays unchecked.
ExpressionVerdict checkExpression(const QString& expression, const FromFields& fields);

// The name of a verdict's state as the style sheet reads it from the
// property "expressionState": "valid", "invalid", "unchecked".
QString stateName(ExpressionVerdict::State state);

} // namespace catalogue
