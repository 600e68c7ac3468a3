#pragma once
#include "db/FieldType.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

namespace db {

class Connection;
class Field;
class LocateIndex;
class RowFilter;
class SqlDialect;
class StatementReader;

using Row = QVector<QVariant>;

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;      // the row's value starts with the searched text
};

// Rows of a statement fetched into memory, with a current row, editing and
// client-side filter, order and look-up. Subclasses say what to read and how
// to write (Table, Query).
//
// Rows are held as vectors of QVariant in fetch order; what the dataset shows
// is a list of row numbers (the filter and the order only change that list).
// Look-ups hash the shown rows once and reuse the hash until rows change.
//
// Moving to another row while editing posts the edit first when a field was
// changed, and cancels it otherwise.
//
// Not supported: bookmarks, cached updates, master/detail links.
class Dataset : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    Q_ENUM(State)

    explicit Dataset(Connection* connection, QObject* parent = nullptr);
    ~Dataset() override;

    Connection* connection() const;
    void setConnection(Connection* connection);   // only while closed

    // ---- opening
    void open();                 // throws DbError; a no-op when already open
    void close();                // a pending edit is discarded
    bool isActive() const { return m_state != State::Inactive; }
    void setActive(bool active);
    // Re-reads the rows from the database, keeping the current row by ID
    // when the dataset has one, else by position.
    void refresh();

    // Switch set before opening: true fetches every row at open; false
    // fetches them in chunks as navigation needs them.
    void setFetchAll(bool all);
    bool fetchAll() const { return m_fetchAll; }
    // Fetches the rest of the rows now / the next chunk of rows.
    void fetchRemaining();
    void fetchNextChunk();
    bool hasMoreRows() const;
    static constexpr int ChunkSize = 100;   // rows per fetch when not fetching all

    // ---- fields
    // Declared fields: checked at open (missing -> DbError naming the column,
    // incompatible type -> DbError); they give names, widths and flags.
    void setFieldDefs(std::vector<FieldDef> defs);
    const std::vector<FieldDef>& fieldDefs() const { return m_declared; }
    int fieldCount() const;
    Field* field(int index) const;
    Field* fieldByName(const QString& name) const;   // ignores case; DbError when missing
    Field* findField(const QString& name) const;     // ignores case; nullptr when missing
    QStringList fieldNames() const;

    // ---- navigation (positions count the shown rows from 0)
    void first();
    void next();
    void prior();
    void last();
    int moveBy(int distance);    // returns how far it actually moved
    void moveTo(int position);   // clamps into the rows
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool isEmpty() const;
    int recordCount() const;     // rows shown (fetched so far)
    int recNo() const;           // current position, -1 when empty or closed

    // ---- editing
    State state() const { return m_state; }
    bool modified() const { return m_modified; }
    void append();               // new row at the end; runs afterInsert
    void insert();               // new row before the current one; runs afterInsert
    void edit();
    void post();                 // writes at once; stays in its state on failure
    void cancel();
    void remove();               // deletes the current row at once (cancels an insertion)

    // The current row as read (or as last posted), in the driver's form;
    // empty when there is none. Kept by a window that closes the dataset
    // and edits the row again later, with editAsRead().
    Row currentRow() const;
    // Edits the current row starting from `asRead`, the row as the window
    // read it earlier, instead of the row just read: the update then writes
    // the changed columns only if they still hold their values of `asRead`,
    // so a change made on another workstation since then is not overwritten.
    // DbError when `asRead` is not a row of this dataset's columns.
    void editAsRead(const Row& asRead);
    // The value of field `name` in a row of this dataset (as currentRow()
    // gives); DbError when the field is missing.
    QVariant valueIn(const Row& row, const QString& name) const;

    // Text of the error raised when an update finds its row changed on
    // another workstation; given the row as read, so that it can name it.
    using ConflictMessage = std::function<QString(const Dataset&, const Row& asRead)>;
    void setConflictMessage(ConflictMessage message) { m_conflictMessage = std::move(message); }

    using Callback = std::function<void(Dataset&)>;
    void setAfterInsert(Callback callback) { m_afterInsert = std::move(callback); }
    void clearAfterInsert() { m_afterInsert = nullptr; }
    bool hasAfterInsert() const { return bool(m_afterInsert); }

    // ---- look-up: finds the first shown row whose `fields` (names separated
    // by ';') equal `values` (one per field); it becomes current. Exact match
    // compares whole values, letter case included unless caseInsensitive.
    bool locate(const QString& fields, const QVariantList& values, LocateOptions options = {});
    bool locate(const QString& fields, const QVariant& value, LocateOptions options = {});

    // ---- client-side filter: an expression such as "Nom_Table='a''b'"
    // (comparisons of a column with a quoted text or a number, joined by AND)
    // and/or a record callback; both apply while filtered() is true.
    void setFilter(const QString& expression);   // DbError when the expression is not understood
    const QString& filter() const { return m_filterText; }
    using RecordFilter = std::function<bool(Dataset&)>;   // fields read the tested row
    void setOnFilterRecord(RecordFilter callback);
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }

    // ---- client-side order by columns named "A;B" (or "A,B"), ignoring
    // letter case in the names; stable; empty keeps fetch order.
    void setIndexFieldNames(const QString& names);
    const QString& indexFieldNames() const { return m_indexFieldNames; }

    // ---- bound controls
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

    // ---- row access for views (no cursor move)
    QVariant valueAt(int position, int fieldIndex) const;
    int currentPosition() const { return m_current; }

    // ---- reading the statement again, forward, without keeping its rows
    // (a printed report). The dataset must be open: its fields say how the
    // rows read; its own rows and current row are untouched. Same cap as
    // the dataset's. Throws DbError.
    std::unique_ptr<StatementReader> readStatementAgain() const;
    // The number of rows the statement gives, counted by the database
    // (SELECT COUNT(*) over it) without reading them; with a cap, at most
    // the cap, `leftOut` telling whether it left rows out. -1 when the
    // database cannot count the statement that way (the caller then reads
    // it, which reports any fault of the statement itself).
    qint64 countStatementRows(bool* leftOut) const;
    // A value as a StatementReader gives it, converted as the dataset
    // converts the values of field `fieldIndex`.
    QVariant convertedValue(int fieldIndex, const QVariant& driverValue) const;

    // Value of field `index` of the current row (edit buffer while editing,
    // the row under test while filtering). Used by Field.
    QVariant currentValue(int index) const;
    void setCurrentValue(int index, const QVariant& value);   // used by Field

signals:
    void opened();
    void closed();
    void stateChanged(db::Dataset::State state);
    void currentChanged(int position);
    void rowChanged(int position);
    void rowInserted(int position);
    void rowRemoved(int position);
    void rowsFetched(int first, int last);   // rows appended by a later fetch
    void layoutReset();                      // rows replaced, filtered or re-ordered
    void controlsSuspended();
    void controlsResumed();                  // bound controls refresh once here

protected:
    // The statement that reads the rows (before the dialect's rewrite).
    virtual QString selectStatement() const = 0;
    // True when selectStatement() comes from the user and must be a single
    // statement that changes nothing (StatementGuard).
    virtual bool readOnlyStatement() const { return false; }
    // Values bound in order to the "?" placeholders of selectStatement().
    virtual QVariantList selectValues() const { return {}; }
    virtual bool canModify() const { return false; }
    // Writes a new row; returns the generated ID (or a null QVariant).
    virtual QVariant writeInsert(const Row& values, const std::vector<bool>& changed);
    virtual void writeUpdate(const Row& before, const Row& values, const std::vector<bool>& changed);
    virtual void writeDelete(const Row& row);
    // Called once the fields are known at open (e.g. to read declared widths).
    virtual void prepareFields(std::vector<FieldDef>& defs);
    virtual void afterClose() {}

    // Most rows the dataset keeps, -1 for all. One row past the cap is read
    // to know whether the cap left rows out (capLeftRowsOut()); it is not kept.
    virtual int rowCap() const { return -1; }
    bool capLeftRowsOut() const { return m_capLeftRowsOut; }

    const SqlDialect& dialect() const;
    Connection* requireOpenConnection() const;
    // The conflict message for the row `asRead` (a generic one without a hook).
    QString conflictMessage(const Row& asRead) const;
    int idFieldIndex() const { return m_idIndex; }

private:
    struct Fetcher;

    void checkActive() const;
    void checkBrowseMode();
    void load();
    void fetchRows(int count);   // -1: all
    bool passes(const Row& row);
    void sortShown();
    // Puts the shown rows back in the order after a post moved a row out of
    // it; the current row stays current.
    void keepInOrder();
    void rebuildShown();
    void resolveSortFields();
    std::vector<int> fieldIndexes(const QString& names) const;   // "A;B" or "A,B"
    QVariant typed(int index, const QVariant& stored) const;
    Row stored(const Row& values) const;
    void setCurrent(int position);
    bool ensureRow(int position);
    void setState(State state);
    void invalidateIndexes();
    int positionOfRow(int rowNumber);
    void beginNewRow(int position);
    void releaseRows();
    bool emitting() const { return m_disableCount == 0; }

    QPointer<Connection> m_connection;   // may go first when both are children of one owner
    State m_state = State::Inactive;
    bool m_fetchAll = true;
    std::unique_ptr<Fetcher> m_fetcher;
    bool m_capLeftRowsOut = false;    // the statement had rows past rowCap()

    std::vector<FieldDef> m_declared;
    std::vector<std::unique_ptr<Field>> m_fields;
    std::vector<FieldType> m_types;
    int m_idIndex = -1;

    std::vector<Row> m_rows;          // every fetched row, fetch order; deleted rows stay as holes
    std::vector<char> m_deleted;
    std::vector<int> m_shown;         // row numbers shown, in display order
    std::vector<int> m_posOfRow;      // row number -> shown position (-1 hidden), built lazily
    bool m_posDirty = true;
    std::vector<char> m_convert;      // columns whose driver values need the dialect's conversion
    int m_current = -1;               // position in m_shown
    bool m_eof = true;
    bool m_bof = true;

    Row m_buffer;                     // row being edited or inserted
    Row m_editBase;                   // row being edited, as read: what the update checks
    std::vector<bool> m_changed;
    bool m_modified = false;
    int m_insertRow = -1;             // row number of the row being inserted
    const Row* m_testedRow = nullptr; // row under test while filtering

    Callback m_afterInsert;
    ConflictMessage m_conflictMessage;

    QString m_filterText;
    std::unique_ptr<RowFilter> m_filter;
    RecordFilter m_onFilterRecord;
    bool m_filtered = false;

    QString m_indexFieldNames;
    std::vector<int> m_sortFields;

    std::vector<std::unique_ptr<LocateIndex>> m_indexes;
    QString m_locateFields;           // last look-up's field names, resolved below
    std::vector<int> m_locateColumns;
    int m_disableCount = 0;
    bool m_reloading = false;         // refresh() is reading the rows again

    friend class LocateIndex;
};

} // namespace db
