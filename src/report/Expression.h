#pragma once
#include "common/Errors.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <span>

namespace report {

class RowSource;

// A grouping or caption expression that cannot be used; the message names
// the fault and its position (1-based character):
// "Expression de groupe incorrecte : champ inconnu 'VILE' (position 7)".
class ExpressionError : public common::Error {
public:
    ExpressionError(const QString& fault, int position);
    // The fault and its place without the leading words, as shown under an
    // expression being typed: "champ inconnu 'VILE' (position 7)".
    const QString& detail() const { return m_detail; }
    int position() const { return m_position; }

private:
    QString m_detail;
    int m_position;
};

// One entry of the language's reference, as its help lists it (French).
// `example` compiles against Expression::helpSampleFields() and is shown
// with its value on the sample row.
struct LanguageEntry {
    const char* syntax;    // "UPPER(texte)", "<>"
    const char* meaning;
    const char* example;
};

// A function of the language: the parser accepts exactly these names and
// numbers of arguments, and the help lists the same table.
struct FunctionEntry {
    const char* name;
    int minArgs;
    int maxArgs;
    LanguageEntry help;
};

// The report's small expression language, compiled once against the row
// source's field names and evaluated row by row.
//
//  - field names, ignoring case: CITY, [Unit price] (brackets for names with
//    blanks or symbols);
//  - literals: 'text' or "text" (a doubled quote stands for itself), 12, 3.5,
//    TRUE, FALSE;
//  - + sums numbers and joins texts (a text on either side joins), - * /,
//    unary -; = <> < > <= >= compare numbers as numbers, dates as dates,
//    texts exactly (letter case counts); AND OR NOT; parentheses;
//  - functions (names ignoring case): UPPER(s) LOWER(s) TRIM(s)
//    COPY(s,start,len) and SUBSTR(s,start,len) (start 1-based), LEFT(s,n)
//    RIGHT(s,n) LEN(s) STR(x) STR(x,decimals) YEAR(d) MONTH(d) DAY(d)
//    IF(condition,then,else).
//
// Evaluation never fails: a null reads as the empty text, 0 or false, a text
// that is not a number counts as 0 in arithmetic, a division by zero and a
// date function of a non-date give null; counts and positions out of range
// (huge, infinite, not a number) are held within the text. Every fault is
// found by compile(), before anything is printed, including an expression
// nested more than 200 levels deep or chaining more than 1000 operations.
class Expression {
public:
    Expression();
    ~Expression();
    Expression(Expression&&) noexcept;
    Expression& operator=(Expression&&) noexcept;

    // Parses `text` against `fieldNames`; throws ExpressionError.
    static Expression compile(const QString& text, const QStringList& fieldNames);
    // Parses `text` taking every name for a field: finds every fault but an
    // unknown field (used when the fields cannot be known). Throws
    // ExpressionError.
    static void checkSyntax(const QString& text);

    // The language's reference: its functions (the parser's own table) and
    // its operators and literals; and the row its examples are shown on.
    static std::span<const FunctionEntry> functions();
    static std::span<const LanguageEntry> operators();
    static QStringList helpSampleFields();
    static QVariantList helpSampleValues();

    bool isNull() const { return !m_root; }
    const QString& text() const { return m_text; }
    // When the whole expression is one field: its index, else -1.
    int singleField() const;

    // Value for the current row of `rows`: a null QVariant, double, QString,
    // bool, QDate or QDateTime.
    QVariant evaluate(const RowSource& rows) const;

    // Whether two values are the same group: numbers by value, texts exactly.
    static bool sameValue(const QVariant& a, const QVariant& b);
    // A value as printed: numbers with the locale's decimal separator, dates
    // in the short date format, booleans as "Vrai"/"Faux".
    static QString toText(const QVariant& value);

    struct Node;

private:
    QString m_text;
    std::unique_ptr<Node> m_root;
};

} // namespace report
