#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QAbstractItemModel;

namespace report {

// The rows of a report, read one at a time. The engine never copies the
// rows: it walks them forward and goes back to a remembered row number when
// a page is laid out again.
// Positioning: after rewind() no row is current; each next() makes the
// following row current and returns false past the last one.
class RowSource {
public:
    virtual ~RowSource();

    virtual int fieldCount() const = 0;
    virtual QString fieldName(int field) const = 0;

    virtual void rewind() = 0;
    virtual bool next() = 0;
    // Value of a field of the current row; a null QVariant for a null.
    virtual QVariant value(int field) const = 0;
    // Text of a field as the source shows it; by default the value as text,
    // a null as the empty text.
    virtual QString displayText(int field) const;
    // Number of rows, or -1 when not known without reading them all.
    virtual qint64 rowCount() const { return -1; }
    // Makes row `row` (0-based) current; false when there is no such row.
    // The default rewinds and steps forward.
    virtual bool seek(qint64 row);

    // Index of a field by name, ignoring case; -1 when there is none.
    int fieldIndex(const QString& name) const;
    QStringList fieldNames() const;
};

// Rows held in memory, for tests and small reports.
class MemoryRowSource final : public RowSource {
public:
    MemoryRowSource(QStringList fields, QList<QVariantList> rows);

    int fieldCount() const override { return int(m_fields.size()); }
    QString fieldName(int field) const override { return m_fields.value(field); }
    void rewind() override { m_row = -1; }
    bool next() override;
    QVariant value(int field) const override;
    qint64 rowCount() const override { return m_rows.size(); }
    bool seek(qint64 row) override;

private:
    QStringList m_fields;
    QList<QVariantList> m_rows;
    qint64 m_row = -1;
};

// The rows of an item model: one field per column, named by its horizontal
// header; values from Qt::EditRole, display texts from Qt::DisplayRole.
// A model that fetches incrementally is asked for more rows as they are read.
class ModelRowSource final : public RowSource {
public:
    explicit ModelRowSource(const QAbstractItemModel* model);

    int fieldCount() const override;
    QString fieldName(int field) const override;
    void rewind() override { m_row = -1; }
    bool next() override;
    QVariant value(int field) const override;
    QString displayText(int field) const override;
    qint64 rowCount() const override;
    bool seek(qint64 row) override;

private:
    bool ensureRow(qint64 row);
    const QAbstractItemModel* m_model;
    qint64 m_row = -1;
};

} // namespace report
