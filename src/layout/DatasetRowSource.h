#pragma once
#include "layout/DatasetFieldsSource.h"


namespace db {
class Dataset;
}

namespace layout {

// The rows of a dataset as the report engine reads them, without moving the
// dataset's own current row (the grid over it keeps its place). Rows that
// the dataset has not fetched yet are fetched a chunk at a time as the
// engine reaches them, so a report over a dataset that fetches as needed
// streams like one that fetched everything at open. Display texts are the
// fields' own: display formats, currency and true/false texts included.
//
// The dataset is not owned; once it is gone the source has no rows.
class DatasetRowSource final : public DatasetFieldsSource {
public:
    explicit DatasetRowSource(db::Dataset* dataset);

    void rewind() override { m_row = -1; }
    bool next() override;
    QVariant value(int field) const override;
    // Known only once every row has been fetched.
    qint64 rowCount() const override;
    bool seek(qint64 row) override;

protected:
    bool hasCurrentRow() const override;

private:
    // Fetches until row `row` is there or there are no more rows.
    bool ensureRow(qint64 row);

    qint64 m_row = -1;
};

} // namespace layout
