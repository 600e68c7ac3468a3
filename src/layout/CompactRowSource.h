#pragma once
#include "layout/DatasetFieldsSource.h"

#include <QByteArray>
#include <deque>
#include <memory>
#include <vector>

namespace db {
class Dataset;
class StatementReader;
}

namespace layout {

// The rows of a dataset's statement kept for the preview, which turns its
// pages back and forth: read from the database forward, as far as the pages
// asked for need, and kept packed (a type byte and the bare value per cell,
// texts in UTF-8) instead of as QVariants, about a third of the memory.
// The packed rows fill blocks of a fixed size, so that keeping one more row
// never copies the rows already kept (one growing buffer would copy them all
// at each doubling, a pause of tens of ms per 100 MB while pages are counted).
// The dataset gives the fields (names, types, display formats); its own rows
// and current row are left alone.
//
// The dataset is not owned and must be open; once it is gone the source has
// no rows.
class CompactRowSource final : public DatasetFieldsSource {
public:
    // `blockBytes`: size of the blocks the packed rows fill.
    static constexpr qsizetype DefaultBlockBytes = 1 << 20;
    explicit CompactRowSource(db::Dataset* dataset, qsizetype blockBytes = DefaultBlockBytes);
    ~CompactRowSource() override;

    void rewind() override { m_row = -1; }
    bool next() override;
    QVariant value(int field) const override;
    // All the rows once read, else the count given by setRowCount(), else -1.
    qint64 rowCount() const override;
    bool seek(qint64 row) override;

    // The number of rows when known beforehand (counted by another reading).
    void setRowCount(qint64 count) { m_count = count; }
    // Bytes the kept rows take.
    qint64 bytesHeld() const;

protected:
    bool hasCurrentRow() const override;

private:
    bool ensureRow(qint64 row);
    void appendCurrent();

    std::unique_ptr<db::StatementReader> m_reader;
    bool m_started = false;
    bool m_done = false;
    qsizetype m_blockBytes;
    std::vector<QByteArray> m_blocks;   // packed rows; a row never straddles two blocks
    // Where each row starts: block index in the high 32 bits, offset in the
    // block in the low ones.
    std::deque<qint64> m_offsets;
    QByteArray m_rowBytes;   // the row being packed
    // The current row's cells as read so far: a page reads each cell more
    // than once (its value, its text, the sums), each unpacked only once.
    mutable qint64 m_cellsRow = -1;
    mutable std::vector<const char*> m_cellAt;   // where each cell of m_cellsRow starts
    mutable std::vector<QVariant> m_cells;
    mutable std::vector<qint64> m_cellRow;        // the row each of m_cells belongs to
    qint64 m_row = -1;
    qint64 m_count = -1;
};

} // namespace layout
