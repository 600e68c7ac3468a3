/*
 * Judges a group expression against the field names of a report's FROM text. FromFieldCache runs
 * its reader at most once per distinct FROM text and keeps the outcome, names or French failure;
 * checkExpression then compiles against those names when known, or checks syntax alone otherwise,
 * and stateName gives the verdict's state the name the style sheet reads.
 */
#include "catalogue/ExpressionCheck.h"

#include "common/Errors.h"
#include "report/Expression.h"

namespace catalogue {

FromFieldCache::FromFieldCache(Reader reader) : m_reader(std::move(reader)) {}

FromFields FromFieldCache::fieldsOf(const QString& fromText)
{
    FromFields result;
    // A blank FROM is answered before the cache and is never stored.
    if (fromText.trimmed().isEmpty()) {
        result.problem = QStringLiteral("Saisissez le FROM pour vérifier les champs.");
        return result;
    }
    if (const auto found = m_known.constFind(fromText); found != m_known.constEnd())
        return *found;
    try {
        result.names = m_reader(fromText);
        result.known = true;
    } catch (const common::Error& error) {
        result.problem = QStringLiteral("FROM incorrect, corrigez-le : %1")
                             .arg(error.message());
    }
    m_known.insert(fromText, result);
    return result;
}

ExpressionVerdict checkExpression(const QString& expression, const FromFields& fields)
{
    using State = ExpressionVerdict::State;
    ExpressionVerdict verdict;
    if (expression.trimmed().isEmpty()) {
        verdict.message = QStringLiteral("Expression vide : le rapport n'est pas regroupé.");
        return verdict;
    }
    const QString available = fields.known
                                  ? QStringLiteral("Champs du FROM : %1").arg(fields.names.join(QStringLiteral(", ")))
                                  : fields.problem;
    try {
        if (fields.known)
            report::Expression::compile(expression, fields.names);
        else
            report::Expression::checkSyntax(expression);
    } catch (const report::ExpressionError& error) {
        verdict.state = State::Invalid;
        verdict.message = error.detail();
        verdict.details = available;
        return verdict;
    }
    // Syntax passed but without fields: Unchecked, with the reason as message and no details.
    if (!fields.known) {
        verdict.state = State::Unchecked;
        verdict.message = fields.problem;
        return verdict;
    }
    verdict.message = QStringLiteral("Expression correcte.");
    verdict.details = available;
    return verdict;
}

QString stateName(ExpressionVerdict::State state)
{
    switch (state) {
    case ExpressionVerdict::State::Valid: return QStringLiteral("valid");
    case ExpressionVerdict::State::Invalid: return QStringLiteral("invalid");
    case ExpressionVerdict::State::Unchecked: return QStringLiteral("unchecked");
    }
    // Only reached for a value outside the three states.
    return {};
}

} // namespace catalogue
