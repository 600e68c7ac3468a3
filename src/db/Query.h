#pragma once
#include "db/Dataset.h"

#include <QStringList>

namespace db {

// A read-only dataset over a statement given line by line. The statement is
// the lines joined by "\n", rewritten by the dialect (TOP n -> LIMIT n).
class Query : public Dataset {
    Q_OBJECT
public:
    explicit Query(Connection* connection, QObject* parent = nullptr);

    const QStringList& sql() const { return m_lines; }
    void clearSql();                        // closes the query first
    void addSql(const QString& line);
    void setSql(const QStringList& lines);  // closes the query first
    QString statement() const;              // the lines joined by "\n"

    // On: the statement is user text (a report's FROM and WHERE) and runs
    // only as one statement that changes nothing; anything else is refused
    // with a French message before or instead of touching the data.
    void setReadOnlyStatement(bool on) { m_readOnly = on; }

    // Tells rows left out by the statement's "TOP n": while on, the query
    // asks the database for n + 1 rows, keeps the first n, and
    // rowsLeftOut() says whether there was one more. A statement without
    // TOP is not changed. Set before opening.
    void setDetectRowsLeftOut(bool on);
    bool detectRowsLeftOut() const { return m_detectRowsLeftOut; }
    bool rowsLeftOut() const { return capLeftRowsOut(); }

protected:
    QString selectStatement() const override;
    bool readOnlyStatement() const override { return m_readOnly; }
    int rowCap() const override;

private:
    QStringList m_lines;
    bool m_readOnly = false;
    bool m_detectRowsLeftOut = false;
};

} // namespace db
