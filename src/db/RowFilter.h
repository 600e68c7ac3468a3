#pragma once
#include "db/Dataset.h"

#include <QString>
#include <QVariant>
#include <vector>

namespace db {

// A parsed client-side filter expression: comparisons of a column with a
// quoted text ('a''b' for a quote) or a number, joined by AND, such as
// "Nom_Table='clients' and Ordre>3". Texts compare exactly, letter case
// included; a null compares as the empty text (or 0).
// Not supported: OR, NOT, parentheses, functions, LIKE.
class RowFilter {
public:
    // Throws DbError with the expression when it is not understood.
    explicit RowFilter(const QString& expression);

    // Resolves the column names against the open dataset's fields.
    void bind(const Dataset& dataset);
    bool accepts(const Row& row) const;

private:
    enum class Op { Eq, Ne, Lt, Gt, Le, Ge };
    struct Clause {
        QString column;
        int field = -1;
        Op op = Op::Eq;
        QVariant literal;   // QString or double
    };
    std::vector<Clause> m_clauses;
};

} // namespace db
