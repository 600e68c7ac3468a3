/*
 * Packs a statement's rows into byte blocks as they are read, so that pages can revisit rows
 * without reading the database again. pack(), skip() and unpack() share one cell encoding, a tag
 * byte followed by the value's raw bytes, and each must change with the others. ensureRow() reads
 * forward from the source's own statement reader until the requested row is kept. appendCurrent()
 * packs a row, files it in the last block or a new one, and records its start in m_offsets.
 * value() finds the current row's cells once and unpacks each on its first read.
 */
#include "layout/CompactRowSource.h"

#include "db/Dataset.h"
#include "db/Field.h"
#include "db/StatementReader.h"

#include <QDataStream>
#include <QIODevice>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <cstring>

namespace layout {

namespace {

// What follows the type byte of a cell.
enum Tag : char {
    Null = 0,
    False,
    True,
    Int32,      // 4 bytes
    Int64,      // 8 bytes
    Double,     // 8 bytes
    Text,       // 4-byte length, UTF-8
    Date,       // 8-byte Julian day
    DateTime,   // 8-byte Julian day, 4-byte ms since midnight, 1-byte time zone kind (local or UTC)
    Time,       // 4-byte ms since midnight
    Streamed,   // 4-byte length, the QVariant as QDataStream writes it
};

template <typename T>
void put(QByteArray& data, T value)
{
    // The value's bytes are written in the machine's own order and layout; only get() reads them
    // back.
    data.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <typename T>
T get(const char*& p)
{
    T value;
    // memcpy is used because a cell may start at any byte, unaligned for its type.
    std::memcpy(&value, p, sizeof value);
    p += sizeof value;
    return value;
}

void putBytes(QByteArray& data, Tag tag, const QByteArray& bytes)
{
    data.append(tag);
    put<quint32>(data, quint32(bytes.size()));
    data.append(bytes);
}

void pack(QByteArray& data, const QVariant& v)
{
    // Any null, whatever its type, packs as the single Null byte and reads back as an empty
    // QVariant.
    if (v.isNull()) {
        data.append(Null);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        data.append(v.toBool() ? True : False);
        return;
    case QMetaType::Int:
        data.append(Int32);
        put<qint32>(data, v.toInt());
        return;
    case QMetaType::LongLong:
        data.append(Int64);
        put<qint64>(data, v.toLongLong());
        return;
    case QMetaType::Double:
        data.append(Double);
        put<double>(data, v.toDouble());
        return;
    case QMetaType::QString:
        putBytes(data, Text, v.toString().toUtf8());
        return;
    case QMetaType::QDate:
        data.append(Date);
        put<qint64>(data, v.toDate().toJulianDay());
        return;
    case QMetaType::QDateTime: {
        // Kept as the date and the time of day as written, so that a local
        // time reads back the same even across a daylight-saving change.
        const QDateTime dt = v.toDateTime();
        const Qt::TimeSpec zone = dt.timeSpec();
        // Only a valid local or UTC date-time takes the compact form; any other falls through to
        // Streamed.
        if (dt.isValid() && (zone == Qt::LocalTime || zone == Qt::UTC)) {
            data.append(DateTime);
            put<qint64>(data, dt.date().toJulianDay());
            put<qint32>(data, dt.time().msecsSinceStartOfDay());
            data.append(char(zone));
            return;
        }
        break;
    }
    case QMetaType::QTime:
        data.append(Time);
        put<qint32>(data, v.toTime().msecsSinceStartOfDay());
        return;
    default:
        break;
    }
    // Every other type, and a date-time that left the switch above, is written with QDataStream
    // after its length.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << v;
    putBytes(data, Streamed, bytes);
}

// Skips the cell at p.
void skip(const char*& p)
{
    // Moves past the tag and its payload, whose sizes must match pack(): a DateTime is 8 + 4 + 1 =
    // 13 bytes.
    switch (Tag(*p++)) {
    case Null:
    case False:
    case True:
        return;
    case Int32:
    case Time:
        p += 4;
        return;
    case Int64:
    case Double:
    case Date:
        p += 8;
        return;
    case DateTime:
        p += 13;
        return;
    case Text:
    case Streamed:
        // get() first moves past the 4-byte length, then the length itself is added.
        p += get<quint32>(p);
        return;
    }
}

QVariant unpack(const char* p)
{
    switch (Tag(*p++)) {
    case Null:
        return {};
    case False:
        return false;
    case True:
        return true;
    case Int32:
        return get<qint32>(p);
    case Int64:
        return get<qint64>(p);
    case Double:
        return get<double>(p);
    case Date:
        return QDate::fromJulianDay(get<qint64>(p));
    case DateTime: {
        const QDate date = QDate::fromJulianDay(get<qint64>(p));
        const QTime time = QTime::fromMSecsSinceStartOfDay(get<qint32>(p));
        return QDateTime(date, time, Qt::TimeSpec(*p));
    }
    case Time:
        return QTime::fromMSecsSinceStartOfDay(get<qint32>(p));
    case Text: {
        const quint32 n = get<quint32>(p);
        return QString::fromUtf8(p, qsizetype(n));
    }
    case Streamed: {
        const quint32 n = get<quint32>(p);
        // fromRawData reads the block in place without copying it, and the block outlives the
        // read.
        QDataStream in(QByteArray::fromRawData(p, qsizetype(n)));
        QVariant v;
        in >> v;
        return v;
    }
    }
    return {};
}

} // namespace

CompactRowSource::CompactRowSource(db::Dataset* dataset, qsizetype blockBytes)
    : DatasetFieldsSource(dataset), m_blockBytes(std::max<qsizetype>(1, blockBytes))
{
}

CompactRowSource::~CompactRowSource() = default;

void CompactRowSource::appendCurrent()
{
    // The row is packed apart first: only then is its size known, and a row
    // larger than a block gets a block of its own size.
    m_rowBytes.clear();
    // Values are kept as the dataset gives them (dates read from text
    // already parsed), so each read of a cell is a plain unpacking.
    for (int i = 0, n = m_dataset->fieldCount(); i < n; ++i)
        pack(m_rowBytes, m_dataset->convertedValue(i, m_reader->value(i)));
    // A new block starts when there is none or when the row would pass the last block's capacity.
    // With 1,048,576 bytes reserved and 1,048,000 used, a 1,000-byte row opens a new block.
    // Appending only within capacity keeps a block's bytes from moving, so kept row positions stay
    // valid.
    if (m_blocks.empty() || m_blocks.back().size() + m_rowBytes.size() > m_blocks.back().capacity()) {
        m_blocks.emplace_back();
        m_blocks.back().reserve(std::max(m_blockBytes, m_rowBytes.size()));
    }
    QByteArray& block = m_blocks.back();
    m_offsets.push_back((qint64(m_blocks.size() - 1) << 32) | qint64(block.size()));
    block.append(m_rowBytes);
}

bool CompactRowSource::ensureRow(qint64 row)
{
    if (row < 0 || !active())
        return false;
    if (!m_started) {
        m_started = true;
        // The first call opens the source's own reading of the statement.
        m_reader = m_dataset->readStatementAgain();
    }
    while (row >= qint64(m_offsets.size()) && !m_done) {
        // Once the reader runs out, it is let go and the count becomes exact.
        if (!m_reader->next()) {
            m_done = true;
            m_reader.reset();
            break;
        }
        appendCurrent();
    }
    return row < qint64(m_offsets.size());
}

bool CompactRowSource::next()
{
    if (!ensureRow(m_row + 1)) {
        // Past the end, the position rests at the number of kept rows, where value() gives an
        // empty QVariant.
        m_row = qint64(m_offsets.size());
        return false;
    }
    ++m_row;
    return true;
}

bool CompactRowSource::seek(qint64 row)
{
    if (!ensureRow(row))
        return false;
    m_row = row;
    return true;
}

QVariant CompactRowSource::value(int field) const
{
    if (!active() || m_row < 0 || m_row >= qint64(m_offsets.size()) || field < 0
        || field >= m_dataset->fieldCount())
        return {};
    const int n = m_dataset->fieldCount();
    // Cell starts are found again only when the row or the field count changes.
    if (m_cellsRow != m_row || m_cellAt.size() != size_t(n)) {
        const qint64 at = m_offsets[size_t(m_row)];
        const char* p = m_blocks[size_t(at >> 32)].constData() + (at & 0xffffffff);
        if (m_cellAt.size() != size_t(n)) {
            m_cellAt.resize(size_t(n));
            // A new field count clears every cached cell and marks it as belonging to no row.
            m_cells.assign(size_t(n), QVariant());
            m_cellRow.assign(size_t(n), -1);
        }
        for (int i = 0; i < n; ++i) {
            m_cellAt[size_t(i)] = p;
            skip(p);
        }
        m_cellsRow = m_row;
    }
    const size_t i = size_t(field);
    // A cell keeps its unpacked value across visits to rows that did not read it. Read field 1 of
    // row 5, move to row 6 and read only field 0, then come back: field 1 is not unpacked again.
    if (m_cellRow[i] != m_row) {
        m_cells[i] = unpack(m_cellAt[i]);
        m_cellRow[i] = m_row;
    }
    return m_cells[i];
}

qint64 CompactRowSource::rowCount() const
{
    return m_done ? qint64(m_offsets.size()) : m_count;
}

qint64 CompactRowSource::bytesHeld() const
{
    // Each kept row costs 8 bytes of offset besides its packed bytes. Capacities are counted, so
    // reserved but unused room is included.
    qint64 bytes = qint64(m_offsets.size() * sizeof(qint64)) + m_rowBytes.capacity();
    for (const QByteArray& block : m_blocks)
        bytes += block.capacity();
    return bytes;
}

bool CompactRowSource::hasCurrentRow() const
{
    return m_row >= 0;
}

} // namespace layout
