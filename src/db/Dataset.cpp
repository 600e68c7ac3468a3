/*
 * Implements a result set held in memory. A StatementReader runs the select statement and rows are
 * fetched into m_rows in chunks, or all at once when sorting or fetchAll asks; m_shown lists, in
 * display order, the numbers of the rows that pass the filter, and positions, the current row and
 * signals refer to it. Edits work on a copy of the row in m_buffer, with m_changed marking written
 * columns; post() and remove() hand them to writeInsert, writeUpdate or writeDelete, which here
 * always throw, so writing needs a subclass. Navigation settles a pending edit through
 * checkBrowseMode() first.
 */
#include "db/Dataset.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Field.h"
#include "db/LocateIndex.h"
#include "db/RowFilter.h"
#include "db/RowWriter.h"
#include "db/SqlDialect.h"
#include "db/StatementReader.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace db {

// The open statement of a dataset that still has rows to fetch.
struct Dataset::Fetcher {
    // Owns the reader; the Fetcher is dropped as soon as the reader runs out, so its presence is
    // what hasMoreRows() reports.
    std::unique_ptr<StatementReader> reader;
};

namespace {

// Declared and reported types agree when they hold the same kind of value.
bool compatible(FieldType declared, FieldType reported)
{
    // A type the driver could not report is accepted. Otherwise types are grouped into kinds (text
    // 1, integers 2, reals 3, boolean 4, dates 5, the rest 6) and equal kinds agree.
    if (reported == FieldType::Unknown || declared == reported)
        return true;
    auto kind = [](FieldType t) {
        switch (t) {
        case FieldType::String:
        case FieldType::Memo:
            return 1;
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::LargeInt:
            return 2;
        case FieldType::Float:
        case FieldType::Decimal:
            return 3;
        case FieldType::Boolean:
            return 4;
        case FieldType::DateTime:
        case FieldType::Date:
        case FieldType::Time:
            return 5;
        default:
            return 6;
        }
    };
    const int d = kind(declared), r = kind(reported);
    if (d == r)
        return true;
    // Only one way round: a Float column reported as Integer passes (kinds 3 and 2), but an
    // Integer column reported as Float (2 and 3) fails.
    if (d == 3 && r == 2)   // a real column may be read as an integer by some drivers
        return true;
    if (d == 4 && r == 2)   // bit columns read as small integers
        return true;
    if (d == 5 && r == 1)   // dates kept as text
        return true;
    return false;
}

} // namespace

// Registers with the connection through setConnection(), so closing the connection closes this
// dataset.
Dataset::Dataset(Connection* connection, QObject* parent) : QObject(parent)
{
    setConnection(connection);
}

Dataset::~Dataset()
{
    // The open statement is released before the dataset leaves the connection's list.
    m_fetcher.reset();
    if (m_connection)
        m_connection->detachDataset(this);
}

Connection* Dataset::connection() const
{
    return m_connection;
}

void Dataset::setConnection(Connection* connection)
{
    if (connection == m_connection)
        return;
    // Closes first, so rows read over the old connection never stay with the new one.
    close();
    if (m_connection)
        m_connection->detachDataset(this);
    m_connection = connection;
    if (m_connection)
        m_connection->attachDataset(this);
}

// The dialect depends only on the connection, so it is available while the dataset is closed.
const SqlDialect& Dataset::dialect() const
{
    if (!m_connection)
        throw DbError(msg::notConnected());
    return m_connection->dialect();
}

Connection* Dataset::requireOpenConnection() const
{
    if (!m_connection || !m_connection->isOpen())
        throw DbError(msg::notConnected());
    return m_connection;
}

void Dataset::checkActive() const
{
    if (m_state == State::Inactive)
        throw DbError(msg::datasetClosed());
}

// ---------------------------------------------------------------- opening

void Dataset::open()
{
    // An active dataset is neither reloaded nor re-announced; refresh() reloads.
    if (isActive())
        return;
    // If load() throws, the state stays Inactive and no signal is sent.
    load();
    setState(State::Browse);
    if (emitting()) {
        emit opened();
        emit layoutReset();
        emit currentChanged(m_current);
    }
}

void Dataset::load()
{
    // Throws before anything changes when the connection is missing or closed.
    Connection* connection = requireOpenConnection();
    auto fetcher = std::make_unique<Fetcher>();
    fetcher->reader = std::make_unique<StatementReader>(*connection, selectStatement(), readOnlyStatement(),
                                                        rowCap(), selectValues());
    std::vector<FieldDef> defs = std::move(fetcher->reader->fields());
    prepareFields(defs);
    // Each declared field must be among the statement's columns, compared ignoring case, and of a
    // compatible kind; its declaration then replaces the reported one. These checks throw before
    // m_fields is cleared, so a failure leaves the previous fields in place.
    for (const FieldDef& declared : m_declared) {
        auto it = std::find_if(defs.begin(), defs.end(), [&](const FieldDef& f) {
            return f.name.compare(declared.name, Qt::CaseInsensitive) == 0;
        });
        if (it == defs.end())
            throw DbError(msg::fieldNotFound(declared.name));
        if (!compatible(declared.type, it->type))
            throw DbError(QStringLiteral("Type incompatible pour le champ '%1' : attendu %2, trouvé %3")
                              .arg(declared.name, fieldTypeName(declared.type), fieldTypeName(it->type)));
        *it = declared;
    }

    m_fields.clear();
    m_locateFields.clear();
    m_locateColumns.clear();
    m_types.clear();
    m_convert.clear();
    m_idIndex = -1;
    // Per-column caches are rebuilt in column order; if several columns are named ID, ignoring
    // case, the last one becomes m_idIndex.
    for (int i = 0; i < int(defs.size()); ++i) {
        m_types.push_back(defs[i].type);
        m_convert.push_back(needsConversion(defs[i].type) ? 1 : 0);
        if (defs[i].name.compare(u"ID", Qt::CaseInsensitive) == 0)
            m_idIndex = i;
        m_fields.push_back(std::make_unique<Field>(this, i, std::move(defs[i])));
    }
    // The filter and the sort fields are bound to the new fields before any row is fetched, since
    // fetchRows() filters and sorts with them.
    if (m_filter)
        m_filter->bind(*this);
    resolveSortFields();

    m_rows.clear();
    m_deleted.clear();
    m_shown.clear();
    invalidateIndexes();
    m_fetcher = std::move(fetcher);
    m_capLeftRowsOut = false;
    // Sorting needs every row; so does fetching all.
    if (m_fetchAll || !m_sortFields.empty())
        fetchRows(-1);
    else
        fetchRows(ChunkSize);
    // The first shown row becomes current with bof set; eof is set only when no row passed the
    // filter.
    m_current = m_shown.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_shown.empty();
}

void Dataset::fetchRows(int count)
{
    // Nothing to fetch once the reader ran out; a negative count fetches until the end.
    if (!m_fetcher)
        return;
    StatementReader& reader = *m_fetcher->reader;
    const int columns = int(m_fields.size());
    const size_t firstShown = m_shown.size();
    int fetched = 0;
    while (count < 0 || fetched < count) {
        // At the end of the statement the reader tells whether the row cap left rows out; dropping
        // the fetcher makes hasMoreRows() false from then on.
        if (!reader.next()) {
            m_capLeftRowsOut = reader.rowsLeftOut();
            m_fetcher.reset();
            break;
        }
        Row row(columns);
        for (int i = 0; i < columns; ++i)
            row[i] = reader.value(i);
        const int rowNumber = int(m_rows.size());
        m_rows.push_back(std::move(row));
        // Every fetched row is kept in m_rows with a cleared deleted flag, even one the filter
        // hides; only passing rows get a position in m_shown.
        m_deleted.push_back(0);
        if (!m_filtered || passes(m_rows.back()))
            m_shown.push_back(rowNumber);
        ++fetched;
    }
    // Sorting forces a full fetch in load(), so the first batch is the whole result and is sorted
    // once; later calls find no fetcher and return early.
    if (!m_sortFields.empty() && firstShown == 0)
        sortShown();
    m_posDirty = true;
    // Only newly shown positions are announced: 50 shown before and 100 after give rowsFetched(50,
    // 99). Nothing is sent while refresh() reloads, nor during open(), where the state is still
    // Inactive.
    if (m_shown.size() > firstShown && isActive() && !m_reloading && emitting())
        emit rowsFetched(int(firstShown), int(m_shown.size()) - 1);
}

bool Dataset::hasMoreRows() const
{
    return m_fetcher != nullptr;
}

void Dataset::fetchRemaining()
{
    fetchRows(-1);
}

void Dataset::fetchNextChunk()
{
    fetchRows(ChunkSize);
}

void Dataset::setFetchAll(bool all)
{
    m_fetchAll = all;
}

void Dataset::close()
{
    // Closing an inactive dataset sends nothing.
    if (!isActive())
        return;
    // Rows and any pending edit are dropped without posting; afterClose() runs before the state
    // becomes Inactive.
    releaseRows();
    afterClose();
    setState(State::Inactive);
    if (emitting()) {
        emit closed();
        emit layoutReset();
    }
}

void Dataset::releaseRows()
{
    // Drops the statement, rows, edit buffer and indexes; the Field objects stay until the next
    // load() rebuilds them.
    m_fetcher.reset();
    m_capLeftRowsOut = false;
    m_rows.clear();
    m_deleted.clear();
    m_shown.clear();
    m_buffer.clear();
    m_editBase.clear();
    m_changed.clear();
    m_modified = false;
    m_insertRow = -1;
    m_current = -1;
    m_eof = m_bof = true;
    invalidateIndexes();
}

void Dataset::setActive(bool active)
{
    if (active)
        open();
    else
        close();
}

void Dataset::refresh()
{
    // Settles a pending edit first, so the reload reads what was just posted.
    checkActive();
    checkBrowseMode();
    // The current row's ID and position are noted to find the row again after reloading.
    const QVariant key = (m_idIndex >= 0 && m_current >= 0) ? m_rows[m_shown[m_current]][m_idIndex] : QVariant();
    const int position = m_current;
    releaseRows();
    // The rows read again are announced once, by the reset below, not as
    // rows fetched on top of the ones the views still hold.
    m_reloading = true;
    // On failure the rows are already gone, so the dataset is made inactive and the error is
    // rethrown.
    try {
        load();
        m_reloading = false;
    } catch (...) {
        m_reloading = false;
        setState(State::Inactive);
        if (emitting()) {
            emit closed();
            emit layoutReset();
        }
        throw;
    }
    int target = -1;
    // IDs are compared as keyText, so values of different driver types with the same text still
    // match.
    if (!key.isNull()) {
        for (int p = 0; p < int(m_shown.size()); ++p)
            if (LocateIndex::keyText(m_rows[m_shown[p]][m_idIndex]) == LocateIndex::keyText(key)) {
                target = p;
                break;
            }
    }
    // When the row is not found, the old position is kept, clamped to the end: position 7 with 5
    // rows now shown gives 4.
    if (target < 0 && position >= 0 && !m_shown.empty())
        target = std::min(position, int(m_shown.size()) - 1);
    if (target >= 0)
        m_current = target;
    m_eof = m_shown.empty();
    if (emitting()) {
        emit layoutReset();
        emit currentChanged(m_current);
    }
}

// Hook called with the statement's column definitions before the declared fields override them;
// does nothing here.
void Dataset::prepareFields(std::vector<FieldDef>&)
{
}

// ---------------------------------------------------------------- fields

void Dataset::setFieldDefs(std::vector<FieldDef> defs)
{
    // Takes effect at the next load(); the current fields are left unchanged.
    m_declared = std::move(defs);
}

int Dataset::fieldCount() const
{
    return int(m_fields.size());
}

Field* Dataset::field(int index) const
{
    // Out-of-range indexes throw here, whereas currentValue() and valueAt() return a null
    // QVariant.
    if (index < 0 || index >= int(m_fields.size()))
        throw DbError(QStringLiteral("Indice de champ hors limites : %1").arg(index));
    return m_fields[index].get();
}

Field* Dataset::findField(const QString& name) const
{
    // Linear and case-insensitive; the first match wins.
    for (const auto& f : m_fields)
        if (f->name().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

Field* Dataset::fieldByName(const QString& name) const
{
    if (Field* f = findField(name))
        return f;
    throw DbError(msg::fieldNotFound(name));
}

QStringList Dataset::fieldNames() const
{
    QStringList names;
    for (const auto& f : m_fields)
        names << f->name();
    return names;
}

// Only columns flagged in m_convert at load() go through the dialect, and null values never do.
QVariant Dataset::typed(int index, const QVariant& stored) const
{
    // Rows keep the driver's values (cheap to fetch, and they hash and sort
    // alike); the dialect's conversion (SQLite dates kept as text...) is
    // made when a value is read.
    if (!m_convert[index] || stored.isNull())
        return stored;
    return m_connection->dialect().fromDatabase(stored, m_types[index]);
}

Row Dataset::stored(const Row& values) const
{
    // Posted rows are kept in the driver's form too, so that every row of a
    // column compares, hashes and sorts alike.
    Row row = values;
    // The reverse of typed(): flagged non-null values go back to the driver's form through the
    // dialect's toDatabase().
    const SqlDialect& d = m_connection->dialect();
    for (int i = 0; i < int(row.size()); ++i)
        if (m_convert[i] && !row[i].isNull())
            row[i] = d.toDatabase(row[i], m_types[i]);
    return row;
}

QVariant Dataset::currentValue(int index) const
{
    // A row under test by the filter comes first, then the edit buffer while editing or inserting,
    // then the current shown row; without a current row the value is null.
    if (index < 0 || index >= int(m_fields.size()))
        return QVariant();
    if (m_testedRow)
        return typed(index, m_testedRow->at(index));
    if (m_state == State::Edit || m_state == State::Insert)
        return typed(index, m_buffer.at(index));
    if (m_current < 0)
        return QVariant();
    return typed(index, m_rows[m_shown[m_current]].at(index));
}

void Dataset::setCurrentValue(int index, const QVariant& value)
{
    // Writing a field marks it changed and the row modified even when the value is the same, so
    // post() will write it.
    checkActive();
    if (m_testedRow)
        throw DbError(QStringLiteral("Impossible de modifier un champ pendant le filtrage"));
    if (m_state == State::Browse)
        edit();   // as bound controls do: writing a field starts an edit
    m_buffer[index] = value;
    m_changed[index] = true;
    m_modified = true;
    if (emitting() && m_current >= 0)
        emit rowChanged(m_current);
}

std::unique_ptr<StatementReader> Dataset::readStatementAgain() const
{
    // Opens a separate reader over the same statement, values and cap; the dataset's own rows and
    // fetch position are untouched.
    checkActive();
    return std::make_unique<StatementReader>(*requireOpenConnection(), selectStatement(), readOnlyStatement(),
                                             rowCap(), selectValues());
}

qint64 Dataset::countStatementRows(bool* leftOut) const
{
    checkActive();
    Connection& connection = *requireOpenConnection();
    // The statement as the database runs it, wrapped; its own end on a line
    // of its own, so that a trailing "--" comment cannot swallow the rest,
    // and without the ";" it may end with, which the parentheses refuse.
    QString statement = connection.dialect().rewrite(selectStatement());
    // Example: "SELECT * FROM t;  " loses the trailing spaces and the ";" before being wrapped.
    while (!statement.isEmpty() && (statement.back().isSpace() || statement.back() == u';'))
        statement.chop(1);
    const QString counted = QStringLiteral("SELECT COUNT(*) FROM (\n") + statement + QStringLiteral("\n) AS tabulon_rows");
    qint64 rows = -1;
    // Any error from the count, such as a statement that cannot be wrapped, gives -1 instead of an
    // exception.
    try {
        StatementReader reader(connection, counted, readOnlyStatement(), -1, selectValues());
        if (reader.next())
            rows = reader.value(0).toLongLong();
    } catch (const common::Error&) {
        return -1;
    }
    if (rows < 0)
        return -1;
    // A negative cap means no limit. With a cap of 1000 and 2500 rows counted, 1000 is returned
    // and leftOut set.
    const int cap = rowCap();
    const bool cut = cap >= 0 && rows > cap;
    if (leftOut)
        *leftOut = cut;
    return cut ? cap : rows;
}

QVariant Dataset::convertedValue(int fieldIndex, const QVariant& driverValue) const
{
    // Converts a raw driver value as the field would read it; an out-of-range index gives null.
    if (fieldIndex < 0 || fieldIndex >= int(m_fields.size()))
        return QVariant();
    return typed(fieldIndex, driverValue);
}

QVariant Dataset::valueAt(int position, int fieldIndex) const
{
    if (position < 0 || position >= int(m_shown.size()) || fieldIndex < 0 || fieldIndex >= int(m_fields.size()))
        return QVariant();
    // The row being edited shows the buffer, so grids see changes not yet posted.
    if (position == m_current && (m_state == State::Edit || m_state == State::Insert))
        return typed(fieldIndex, m_buffer.at(fieldIndex));
    return typed(fieldIndex, m_rows[m_shown[position]].at(fieldIndex));
}

// ---------------------------------------------------------------- navigation

bool Dataset::isEmpty() const
{
    return m_shown.empty();
}

int Dataset::recordCount() const
{
    // Counts the rows fetched and shown so far, not the whole statement while more rows remain.
    return isActive() ? int(m_shown.size()) : 0;
}

int Dataset::recNo() const
{
    // -1 when inactive or when there is no current row.
    return isActive() ? m_current : -1;
}

bool Dataset::ensureRow(int position)
{
    // Fetches chunk after chunk until the position exists or the statement is exhausted; a
    // negative position fetches nothing and fails.
    while (position >= int(m_shown.size()) && hasMoreRows())
        fetchRows(ChunkSize);
    return position >= 0 && position < int(m_shown.size());
}

void Dataset::setCurrent(int position)
{
    // No signal when the position does not change.
    if (position == m_current)
        return;
    m_current = position;
    if (emitting())
        emit currentChanged(m_current);
}

void Dataset::first()
{
    checkActive();
    checkBrowseMode();
    // first() never fetches; on an empty dataset eof is set at once.
    setCurrent(m_shown.empty() ? -1 : 0);
    m_bof = true;
    m_eof = m_shown.empty();
}

void Dataset::next()
{
    checkActive();
    checkBrowseMode();
    // May fetch the next chunk; at the end the current row stays and only eof is set.
    if (ensureRow(m_current + 1)) {
        setCurrent(m_current + 1);
        m_bof = false;
        m_eof = false;
    } else {
        m_eof = true;
    }
}

void Dataset::prior()
{
    checkActive();
    checkBrowseMode();
    // At the first row nothing moves and only bof is set.
    if (m_current > 0) {
        setCurrent(m_current - 1);
        m_eof = false;
        m_bof = false;
    } else {
        m_bof = true;
    }
}

void Dataset::last()
{
    checkActive();
    checkBrowseMode();
    // Fetches every remaining row so the last position is the statement's last row.
    fetchRemaining();
    setCurrent(m_shown.empty() ? -1 : int(m_shown.size()) - 1);
    m_eof = true;
    m_bof = m_shown.empty();
}

int Dataset::moveBy(int distance)
{
    checkActive();
    checkBrowseMode();
    // Returns how far it really moved: from row 3, moveBy(-5) stops at 0, sets bof and returns -3.
    if (distance == 0 || m_shown.empty())
        return 0;
    const int from = m_current;
    if (distance > 0) {
        const int target = from + distance;
        // Past the end the last row becomes current and eof is set.
        if (ensureRow(target)) {
            setCurrent(target);
            m_eof = false;
        } else {
            setCurrent(int(m_shown.size()) - 1);
            m_eof = true;
        }
        m_bof = false;
    } else {
        const int target = from + distance;
        setCurrent(std::max(target, 0));
        m_bof = target < 0;
        m_eof = false;
    }
    return m_current - from;
}

void Dataset::moveTo(int position)
{
    checkActive();
    checkBrowseMode();
    // Fetching is needed only for a later row; a negative position is clamped to 0, and an empty
    // dataset stays as it is.
    if (position > 0)
        ensureRow(position);
    if (m_shown.empty())
        return;
    setCurrent(std::clamp(position, 0, int(m_shown.size()) - 1));
    m_bof = m_eof = false;
}

// ---------------------------------------------------------------- editing

void Dataset::setState(State state)
{
    // stateChanged is sent only on a real change.
    if (state == m_state)
        return;
    m_state = state;
    if (emitting())
        emit stateChanged(state);
}

void Dataset::checkBrowseMode()
{
    // Leaving edit or insert mode implicitly: a modified row is posted, which may throw, and an
    // untouched one is cancelled.
    if (m_state == State::Edit || m_state == State::Insert) {
        if (m_modified)
            post();
        else
            cancel();
    }
}

void Dataset::edit()
{
    checkActive();
    // Already editing or inserting: nothing changes.
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    if (!canModify())
        throw DbError(msg::readOnlyDataset());
    if (m_shown.empty()) {
        // Editing an empty dataset starts a new row, as bound controls expect.
        append();
        return;
    }
    // The buffer is a copy of the current row; m_editBase keeps the row as it was for
    // writeUpdate().
    m_buffer = m_rows[m_shown[m_current]];
    m_editBase = m_buffer;
    m_changed.assign(m_fields.size(), false);
    m_modified = false;
    setState(State::Edit);
}

Row Dataset::currentRow() const
{
    // Empty when inactive, with no current row, or while inserting, since the new row is not
    // stored yet.
    if (!isActive() || m_current < 0)
        return {};
    if (m_state == State::Insert)
        return {};
    return m_rows[m_shown[m_current]];
}

void Dataset::editAsRead(const Row& asRead)
{
    checkActive();
    checkBrowseMode();
    if (!canModify())
        throw DbError(msg::readOnlyDataset());
    if (m_shown.empty())
        throw DbError(msg::emptyDataset());
    // The row given must match the columns and, when there is an ID column, the current row's ID;
    // it then becomes both the buffer and the base writeUpdate() compares against.
    if (asRead.size() != int(m_fields.size()))
        throw DbError(QStringLiteral("Les valeurs lues ne correspondent pas aux colonnes de la table : "
                                     "rouvrez la fenêtre avant d'enregistrer"));
    if (m_idIndex >= 0
        && !RowWriter::sameValue(asRead[m_idIndex], m_rows[m_shown[m_current]][m_idIndex]))
        throw DbError(QStringLiteral("Les valeurs lues sont celles d'un autre enregistrement : "
                                     "rouvrez la fenêtre avant d'enregistrer"));
    m_buffer = asRead;
    m_editBase = asRead;
    m_changed.assign(m_fields.size(), false);
    m_modified = false;
    setState(State::Edit);
}

QVariant Dataset::valueIn(const Row& row, const QString& name) const
{
    const Field* f = fieldByName(name);
    const int index = f->index();
    // Looks the field up by name, throwing if absent, and converts the row's value; a row too
    // short for the field's index gives null.
    if (index < 0 || index >= int(row.size()))
        return QVariant();
    return typed(index, row[index]);
}

QString Dataset::conflictMessage(const Row& asRead) const
{
    // A message function set by the caller takes precedence over RowWriter's default.
    if (m_conflictMessage)
        return m_conflictMessage(*this, asRead);
    return RowWriter::defaultConflictMessage();
}

void Dataset::beginNewRow(int position)
{
    // Starts from an all-null row with no column marked changed.
    m_buffer = Row(int(m_fields.size()));
    m_changed.assign(m_fields.size(), false);
    m_modified = false;
    // The new row is shown at once (a placeholder until it is posted).
    m_insertRow = int(m_rows.size());
    // The placeholder is added to m_rows flagged deleted, and counts as stored only once post()
    // clears the flag.
    m_rows.push_back(m_buffer);
    m_deleted.push_back(1);
    m_shown.insert(m_shown.begin() + position, m_insertRow);
    // Positions after the insertion point shift, so the cached row positions are marked stale.
    m_posDirty = true;
    m_current = position;
    m_bof = m_eof = false;
    setState(State::Insert);
    if (emitting()) {
        emit rowInserted(position);
        emit currentChanged(position);
    }
    // The hook runs after the signals, in Insert state, so values it writes go into the new
    // buffer.
    if (m_afterInsert)
        m_afterInsert(*this);
}

void Dataset::append()
{
    checkActive();
    checkBrowseMode();
    if (!canModify())
        throw DbError(msg::readOnlyDataset());
    // All rows are fetched first so the new row goes after the statement's last one.
    fetchRemaining();
    beginNewRow(int(m_shown.size()));
}

void Dataset::insert()
{
    checkActive();
    checkBrowseMode();
    if (!canModify())
        throw DbError(msg::readOnlyDataset());
    // Inserts before the current row, or at 0 on an empty dataset.
    beginNewRow(std::max(m_current, 0));
}

void Dataset::post()
{
    checkActive();
    // Posting in browse mode does nothing.
    if (m_state == State::Browse)
        return;
    // A row inserted, or changed in a column of the order, may belong
    // elsewhere in the order once stored.
    bool reorder = m_state == State::Insert;
    // Example: with sort fields {2}, an edit that changed column 2 reorders and one that changed
    // only column 0 does not; without sort fields nothing reorders.
    for (int f : m_sortFields)
        reorder = reorder || (std::size_t(f) < m_changed.size() && m_changed[std::size_t(f)]);
    reorder = reorder && !m_sortFields.empty();
    if (m_state == State::Insert) {
        // writeInsert may return a generated ID, written into the ID column before the row is
        // stored; a null return leaves the buffer as it is.
        const QVariant id = writeInsert(m_buffer, m_changed);
        if (!id.isNull() && m_idIndex >= 0)
            m_buffer[m_idIndex] = id;
        m_rows[m_insertRow] = stored(m_buffer);
        m_deleted[m_insertRow] = 0;
        for (auto& index : m_indexes)
            index->add(m_insertRow, m_rows[m_insertRow]);
        // When positions are up to date and the new row is the last shown, only its position is
        // recorded instead of recomputing all of them.
        if (!m_posDirty && m_current == int(m_shown.size()) - 1) {
            m_posOfRow.resize(m_rows.size(), -1);
            m_posOfRow[m_insertRow] = m_current;
        } else {
            m_posDirty = true;
        }
        m_insertRow = -1;
    } else {
        const int rowNumber = m_shown[m_current];
        // An edit that wrote no field sends no update but still leaves Edit state.
        if (m_modified) {
            writeUpdate(m_editBase, m_buffer, m_changed);
            // The row is replaced only after writeUpdate() returned; if it throws, the dataset
            // stays in Edit with the buffer intact.
            m_rows[rowNumber] = stored(m_buffer);
            // Indexes over a changed column no longer hold the right key.
            for (size_t f = 0; f < m_changed.size(); ++f)
                if (m_changed[f])
                    m_indexes.erase(std::remove_if(m_indexes.begin(), m_indexes.end(),
                                                   [f](const auto& ix) { return ix->usesField(int(f)); }),
                                    m_indexes.end());
        }
    }
    m_modified = false;
    m_buffer.clear();
    m_editBase.clear();
    m_changed.clear();
    setState(State::Browse);
    if (emitting())
        emit rowChanged(m_current);
    // keepInOrder() runs after rowChanged, once the dataset is back in Browse.
    if (reorder)
        keepInOrder();
}

void Dataset::cancel()
{
    // The placeholder row stays in m_rows flagged deleted; it is only taken out of m_shown.
    if (m_state == State::Insert) {
        const int position = m_current;
        m_shown.erase(m_shown.begin() + position);
        m_insertRow = -1;
        m_posDirty = true;
        m_buffer.clear();
        m_changed.clear();
        m_modified = false;
        // The row after the removed one becomes current, or the new last one: cancelling at
        // position 4 of 5 shown rows leaves 4 shown with current 3.
        m_current = m_shown.empty() ? -1 : std::min(position, int(m_shown.size()) - 1);
        m_eof = m_bof = m_shown.empty();
        setState(State::Browse);
        if (emitting()) {
            emit rowRemoved(position);
            emit currentChanged(m_current);
        }
    } else if (m_state == State::Edit) {
        // Nothing in m_rows needs restoring, since the buffer was only ever a copy.
        m_buffer.clear();
        m_editBase.clear();
        m_changed.clear();
        m_modified = false;
        setState(State::Browse);
        if (emitting())
            emit rowChanged(m_current);
    }
}

void Dataset::remove()
{
    checkActive();
    // A row being inserted is just discarded; a row being edited loses its changes before the
    // delete.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_state == State::Edit)
        cancel();
    if (m_shown.empty())
        throw DbError(msg::emptyDataset());
    if (!canModify())
        throw DbError(msg::readOnlyDataset());
    const int position = m_current;
    const int rowNumber = m_shown[position];
    // The database delete comes before any local change, so if writeDelete() throws the row stays
    // shown and current.
    writeDelete(m_rows[rowNumber]);
    m_deleted[rowNumber] = 1;
    m_shown.erase(m_shown.begin() + position);
    m_posDirty = true;
    // If the last shown row went but rows remain unfetched, chunks are fetched until one is shown
    // or the statement ends.
    if (m_shown.empty() && hasMoreRows())
        ensureRow(0);
    m_current = m_shown.empty() ? -1 : std::min(position, int(m_shown.size()) - 1);
    m_eof = m_shown.empty();
    m_bof = m_shown.empty();
    if (emitting()) {
        emit rowRemoved(position);
        emit currentChanged(m_current);
    }
}

// The default writers throw the read-only error; a writable subclass overrides them.
QVariant Dataset::writeInsert(const Row&, const std::vector<bool>&)
{
    throw DbError(msg::readOnlyDataset());
}

void Dataset::writeUpdate(const Row&, const Row&, const std::vector<bool>&)
{
    throw DbError(msg::readOnlyDataset());
}

void Dataset::writeDelete(const Row&)
{
    throw DbError(msg::readOnlyDataset());
}

} // namespace db
