// The group expression language: the input is compiled against the fields of
// a small row source and, when it compiles, evaluated on every row; the
// values are printed and compared the way the engine does.
#include "FuzzSupport.h"

#include "report/Expression.h"
#include "report/RowSource.h"

#include <QDate>
#include <QDateTime>
#include <limits>

namespace {

report::MemoryRowSource& rows()
{
    // Built on the first call and shared by every input; the rows carry edge values such as -0.0,
    // the lowest int, the largest qint64, 1e300, an invalid date and nulls.
    static report::MemoryRowSource source(
        {"NOM", "VILLE", "MONTANT", "QTE", "ACTIF", "NAISSANCE", "MAJ", "VIDE", "Code postal", "TEXTE"},
        {{"Dupont", " Lyon ", 12.5, 3, true, QDate(1984, 7, 9), QDateTime(QDate(2024, 2, 29), QTime(13, 5)),
          QVariant(), "69001", "1e308"},
         {"", "", -0.0, -2147483647 - 1, false, QDate(), QDateTime(), QVariant(), " 12 ", "nan"},
         {"Élodie", "Saint-Étienne", 1e300, std::numeric_limits<qint64>::max(), QVariant(),
          QDate(-4713, 1, 2), QDateTime(), QVariant(QMetaType(QMetaType::QString)),
          QString(200, u'x'), "-inf"}});
    return source;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    report::MemoryRowSource& source = rows();
    report::Expression e;
    try {
        e = report::Expression::compile(fuzz::text(data, size), source.fieldNames());
    } catch (const report::ExpressionError& error) {
        // A rejected input must fail with the group-expression message prefix; any other error
        // text stops the run.
        if (!error.message().startsWith(QStringLiteral("Expression de groupe incorrecte : ")))
            fuzz::broken("unexpected error text", error.message());
        return 0;
    }
    // Rewinds first, because the shared source was left at its end by the previous input.
    source.rewind();
    QVariant previous;
    while (source.next()) {
        const QVariant value = e.evaluate(source);
        const QString text = report::Expression::toText(value);
        // Each value must be the same group as itself; only texts containing nan are excused,
        // since NaN never equals itself.
        if (!report::Expression::sameValue(value, value) && !text.contains(QStringLiteral("nan")))
            fuzz::broken("a value is not the same group as itself", text);
        // Compares each value with the previous row's, the first against a null QVariant, so that
        // mixed and null comparisons are exercised.
        report::Expression::sameValue(previous, value);
        previous = value;
    }
    return 0;
}
