/*
 * Reads SQL text for the guard and runs datasets' statements. scanSql walks the text once,
 * skipping spaces, comments, strings, quoted names and dollar-quoted bodies; it collects the
 * remaining words upper-cased and flags a second statement. StatementGuard::exec has the dialect
 * check a read-only statement first, then runs it between the dialect's begin and end read-only
 * statements when the dialect gives them. declareCursor does the same check before the cursor's
 * opening steps. Each failure is thrown as the ErrorTranslator's DbError.
 */
#include "db/StatementGuard.h"

#include "db/DbError.h"
#include "db/ErrorTranslator.h"
#include "db/SqlDialect.h"

#include <QSqlError>
#include <QSqlQuery>

namespace db {

namespace {

bool isWordChar(QChar c)
{
    // '$', '@' and '#' count as word characters, so "@p1" or "#tmp" stays one word, and a '$'
    // right after a word does not open dollar quoting.
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'@' || c == u'#';
}

} // namespace

SqlScan scanSql(const QString& sql)
{
    SqlScan scan;
    bool afterSemicolon = false;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    // Only a token after a ';' marks a second statement: "SELECT 1; -- end" stays single, while
    // "SELECT 1; DROP" sets multiple.
    auto somethingAfterSemicolon = [&] {
        if (afterSemicolon)
            scan.multiple = true;
    };
    while (i < n) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            // The newline that ends the comment is left for the next pass, which skips it as
            // space.
            while (i < n && sql.at(i) != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            // An unclosed comment swallows the rest of the text; the same goes for unclosed
            // strings and dollar quotes.
            i = end < 0 ? n : end + 2;
        } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            // A string or a quoted name; a doubled closing quote stays inside.
            somethingAfterSemicolon();
            const QChar close = c == u'[' ? u']' : c;
            ++i;
            while (i < n) {
                if (sql.at(i) == close) {
                    // A doubled closing quote is skipped as a pair, so 'it''s' is read as a single
                    // string.
                    if (i + 1 < n && sql.at(i + 1) == close) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
        } else if (c == u'$' && (i == 0 || !isWordChar(sql.at(i - 1)))) {
            // PostgreSQL's dollar quoting: $$...$$ or $tag$...$tag$.
            qsizetype j = i + 1;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == u'_'))
                ++j;
            somethingAfterSemicolon();
            // "$1" has no second '$', so i moves past the digits and the parameter adds no word;
            // "$$" or "$fn$" become the tag whose next copy ends the body.
            if (j < n && sql.at(j) == u'$') {
                const QString tag = sql.mid(i, j - i + 1);
                const qsizetype end = sql.indexOf(tag, j + 1);
                i = end < 0 ? n : end + tag.size();
            } else {
                i = j;
            }
        } else if (c == u';') {
            afterSemicolon = true;
            ++i;
        } else if (isWordChar(c)) {
            somethingAfterSemicolon();
            const qsizetype start = i;
            while (i < n && isWordChar(sql.at(i)))
                ++i;
            scan.words << sql.mid(start, i - start).toUpper();
        } else {
            somethingAfterSemicolon();
            ++i;
        }
    }
    return scan;
}

void StatementGuard::exec(QSqlQuery& query, const QSqlDatabase& db, const SqlDialect& dialect,
                          const QString& statement, bool readOnly, const ErrorContext& context)
{
    if (!readOnly) {
        if (!query.exec(statement))
            throw ErrorTranslator::translate(dialect, query.lastError(), context);
        return;
    }
    dialect.checkReadOnlyStatement(statement);
    const QString begin = dialect.beginReadOnly();
    // Without a read-only transaction the dialect's check is the only guard.
    if (begin.isEmpty()) {
        if (!query.exec(statement))
            throw ErrorTranslator::translate(dialect, query.lastError(), context);
        return;
    }
    // The whole result is read inside the transaction, which ends at once:
    // other datasets on the connection never run inside it.
    query.setForwardOnly(false);
    QSqlQuery control(db);
    if (!control.exec(begin))
        throw ErrorTranslator::translate(dialect, control.lastError(), context);
    const bool ok = query.exec(statement);
    // The error is taken before the transaction ends, so the statement's own failure is reported;
    // the end step's result is ignored.
    const QSqlError error = query.lastError();
    control.exec(dialect.endReadOnly());
    if (!ok)
        throw ErrorTranslator::translate(dialect, error, context);
}

void StatementGuard::declareCursor(const QSqlDatabase& db, const SqlDialect& dialect, const QString& statement,
                                   const QStringList& open, const ErrorContext& context)
{
    dialect.checkReadOnlyStatement(statement);
    QSqlQuery control(db);
    for (qsizetype i = 0; i < open.size(); ++i) {
        if (!control.exec(open.at(i))) {
            const QSqlError error = control.lastError();
            // The last step ends the transaction, also when it fails.
            if (i + 1 < open.size())
                control.exec(dialect.endReadOnly());
            throw ErrorTranslator::translate(dialect, error, context);
        }
    }
}

} // namespace db
