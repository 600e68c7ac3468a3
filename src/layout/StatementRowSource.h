#pragma once
#include "layout/DatasetFieldsSource.h"

#include <memory>
#include <vector>

namespace db {
class Dataset;
class StatementReader;
}

namespace layout {

// The rows of a dataset's statement read straight from the database, forward,
// one at a time, for printing and PDF export: no row is kept, so memory stays
// the same whatever the number of rows. The dataset gives the fields (names,
// types, display formats, currency and true/false texts) and the statement;
// its own rows and current row are left alone. Going back to an earlier row
// runs the statement again from the start.
//
// The dataset is not owned and must be open; once it is gone the source has
// no rows.
class StatementRowSource final : public DatasetFieldsSource {
public:
    explicit StatementRowSource(db::Dataset* dataset);
    ~StatementRowSource() override;

    void rewind() override;
    bool next() override;
    QVariant value(int field) const override;
    // Known once countRows() has run, -1 before.
    qint64 rowCount() const override { return m_count; }
    bool seek(qint64 row) override;

    // Reads every row once, keeping none, and returns how many there are;
    // `leftOut` tells whether the dataset's cap left rows out.
    qint64 countRows(bool* leftOut = nullptr);
    // How many times the statement has been run (each rewind to an earlier
    // row runs it once more).
    int statementRuns() const { return m_runs; }

protected:
    bool hasCurrentRow() const override;

private:
    bool openReader();

    std::unique_ptr<db::StatementReader> m_reader;
    qint64 m_row = -1;     // current row; -1 before the first
    qint64 m_count = -1;
    int m_runs = 0;
};

} // namespace layout
