/*
 * Parses a filter expression once into a list of clauses, then tests rows against it: the
 * constructor reads the text left to right with one cursor and throws on anything it does not
 * understand, bind() turns each clause's column name into a field index of an open dataset, and
 * accepts() compares a row's values with the clauses' literals. bind() must run before accepts(),
 * since a clause's field stays -1 until then. A blank expression gives no clauses, and then every
 * row is accepted.
 */
#include "db/RowFilter.h"

#include "db/DbError.h"
#include "db/Field.h"

namespace db {

namespace {

[[noreturn]] void badExpression(const QString& expression)
{
    throw DbError(QStringLiteral("Expression de filtre incorrecte : %1").arg(expression));
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'.';
}

} // namespace

RowFilter::RowFilter(const QString& expression)
{
    const QString& e = expression;
    qsizetype i = 0;
    const qsizetype n = e.size();
    auto skipBlanks = [&] {
        while (i < n && e.at(i).isSpace())
            ++i;
    };
    skipBlanks();
    if (i >= n)
        return;
    // One pass per clause: column, operator, literal, then either the end or "and".
    for (;;) {
        Clause c;
        skipBlanks();
        // Column name, bare or in [] or "".
        if (i < n && (e.at(i) == u'[' || e.at(i) == u'"')) {
            // A bracketed or quoted name runs to the next closing character; it has no escape for
            // that character.
            const QChar close = e.at(i) == u'[' ? u']' : u'"';
            const qsizetype end = e.indexOf(close, i + 1);
            if (end < 0)
                badExpression(expression);
            c.column = e.mid(i + 1, end - i - 1);
            i = end + 1;
        } else {
            const qsizetype start = i;
            while (i < n && isNameChar(e.at(i)))
                ++i;
            c.column = e.mid(start, i - start);
        }
        // Catches an operator or literal where a name should be, such as "=3".
        if (c.column.isEmpty())
            badExpression(expression);
        skipBlanks();
        // Operator.
        if (e.mid(i, 2) == u"<>") { c.op = Op::Ne; i += 2; }
        else if (e.mid(i, 2) == u"<=") { c.op = Op::Le; i += 2; }
        else if (e.mid(i, 2) == u">=") { c.op = Op::Ge; i += 2; }
        else if (i < n && e.at(i) == u'=') { c.op = Op::Eq; ++i; }
        else if (i < n && e.at(i) == u'<') { c.op = Op::Lt; ++i; }
        else if (i < n && e.at(i) == u'>') { c.op = Op::Gt; ++i; }
        else badExpression(expression);
        skipBlanks();
        // Literal.
        if (i < n && e.at(i) == u'\'') {
            QString text;
            ++i;
            bool closed = false;
            while (i < n) {
                if (e.at(i) == u'\'') {
                    // A doubled quote stands for one quote: 'a''b' gives a'b.
                    if (i + 1 < n && e.at(i + 1) == u'\'') {
                        text += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                text += e.at(i++);
            }
            if (!closed)
                badExpression(expression);
            c.literal = text;
        } else {
            const qsizetype start = i;
            while (i < n && (e.at(i).isDigit() || e.at(i) == u'.' || e.at(i) == u'-' || e.at(i) == u'+'))
                ++i;
            bool ok = false;
            const double d = e.mid(start, i - start).toDouble(&ok);
            if (!ok)
                badExpression(expression);
            c.literal = d;
        }
        m_clauses.push_back(c);
        skipBlanks();
        if (i >= n)
            break;
        // "and" must be followed by a blank, so "andx" or a trailing "and" with nothing after it
        // is refused.
        if (e.mid(i, 3).compare(u"and", Qt::CaseInsensitive) == 0 && i + 3 < n && e.at(i + 3).isSpace()) {
            i += 3;
            continue;
        }
        badExpression(expression);
    }
}

void RowFilter::bind(const Dataset& dataset)
{
    for (Clause& c : m_clauses)
        c.field = dataset.fieldByName(c.column)->index();
}

bool RowFilter::accepts(const Row& row) const
{
    for (const Clause& c : m_clauses) {
        const QVariant& v = row.at(c.field);
        int cmp;
        if (c.literal.typeId() == QMetaType::QString) {
            // A null against a text: equal to '' (cmp 0), below any other text (cmp -1), so
            // Nom<>'x' accepts a null.
            cmp = v.isNull() ? -int(!c.literal.toString().isEmpty())
                             : QString::compare(v.toString(), c.literal.toString(), Qt::CaseSensitive);
        } else {
            // A null counts as 0 in a numeric comparison, so a null passes Ordre=0.
            const double a = v.isNull() ? 0.0 : v.toDouble();
            const double b = c.literal.toDouble();
            cmp = a < b ? -1 : (a > b ? 1 : 0);
        }
        bool ok = false;
        switch (c.op) {
        case Op::Eq: ok = cmp == 0; break;
        case Op::Ne: ok = cmp != 0; break;
        case Op::Lt: ok = cmp < 0; break;
        case Op::Gt: ok = cmp > 0; break;
        case Op::Le: ok = cmp <= 0; break;
        case Op::Ge: ok = cmp >= 0; break;
        }
        // Clauses are joined by AND: the first failing one rejects the row.
        if (!ok)
            return false;
    }
    return true;
}

} // namespace db
