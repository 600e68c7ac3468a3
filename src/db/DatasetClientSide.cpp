/*
 * Implements the in-memory side of Dataset: look-ups by column values, the filter expression and
 * record callback, the column order of the shown rows, and the counting of bound-control
 * suspensions. All of it works on m_shown, the list of row numbers into m_rows that the dataset
 * shows. rebuildShown recomputes that list from scratch (filter, then stable sort), while
 * keepInOrder only re-sorts it. Any change to m_shown must set m_posDirty so that positionOfRow
 * rebuilds its reverse map. rebuildShown also drops the look-up hashes. Signals go out only while
 * no suspension is active.
 */
#include "db/Dataset.h"

#include "db/DbError.h"
#include "db/Field.h"
#include "db/LocateIndex.h"
#include "db/RowFilter.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>

// The client-side side of a dataset: look-ups, filter, order and the
// suspension of bound controls.

namespace db {

namespace {

// Order of two values of the same column: nulls first, numbers by value,
// texts ignoring letter case first, then with it (so the order is total).
int compareValues(const QVariant& a, const QVariant& b)
{
    // A null sorts before any value and two nulls are equal: a null, b not gives 0 - 1 = -1.
    if (a.isNull() || b.isNull())
        return int(!a.isNull()) - int(!b.isNull());
    // The kind of comparison follows a's type only, and b is converted to match; an Int 5 against
    // a Double 5.0 compares as 5.0 with 5.0 and gives 0.
    switch (a.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case QMetaType::QDateTime: {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case QMetaType::QDate: {
        const QDate x = a.toDate(), y = b.toDate();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // "abc" and "ABC" tie when letter case is ignored, so the case-sensitive compare breaks the
    // tie: 'A' is below 'a', and "ABC" sorts first.
    default: {
        const QString x = a.toString(), y = b.toString();
        const int ci = QString::compare(x, y, Qt::CaseInsensitive);
        return ci != 0 ? ci : QString::compare(x, y, Qt::CaseSensitive);
    }
    }
}

} // namespace

// ---------------------------------------------------------------- look-up

void Dataset::invalidateIndexes()
{
    m_indexes.clear();
    m_posDirty = true;
}

// Lazily built reverse of m_shown. A hidden or deleted row maps to -1, and so does a row number
// beyond the map.
int Dataset::positionOfRow(int rowNumber)
{
    if (m_posDirty) {
        m_posOfRow.assign(m_rows.size(), -1);
        for (int p = 0; p < int(m_shown.size()); ++p)
            m_posOfRow[m_shown[p]] = p;
        m_posDirty = false;
    }
    return rowNumber < int(m_posOfRow.size()) ? m_posOfRow[rowNumber] : -1;
}

bool Dataset::locate(const QString& fields, const QVariant& value, LocateOptions options)
{
    return locate(fields, QVariantList{value}, options);
}

bool Dataset::locate(const QString& fields, const QVariantList& values, LocateOptions options)
{
    checkActive();
    checkBrowseMode();
    // The resolved columns are cached by the exact text of `fields`, so "A;B" and "a;b" are each
    // resolved again.
    if (fields != m_locateFields || m_locateColumns.empty()) {
        m_locateColumns = fieldIndexes(fields);
        m_locateFields = fields;
    }
    const std::vector<int>& columns = m_locateColumns;
    // Also thrown for an empty field list. For example, "Nom;Code" with one value gives "2
    // champ(s) pour 1 valeur(s)".
    if (columns.empty() || int(columns.size()) != values.size())
        throw DbError(QStringLiteral("Recherche : %1 champ(s) pour %2 valeur(s)").arg(columns.size()).arg(values.size()));
    // The look-up must see every row, not only the chunks fetched so far.
    fetchRemaining();

    int found = -1;
    // With caseInsensitive, a row holding "Dupont" matches the text "dup". The loop stops at the
    // first matching shown position.
    if (options.partialKey) {
        // Prefix matches cannot use the hash: one scan of the shown rows.
        const Qt::CaseSensitivity cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
        for (int p = 0; p < int(m_shown.size()) && found < 0; ++p) {
            const Row& row = m_rows[m_shown[p]];
            bool all = true;
            for (size_t k = 0; k < columns.size() && all; ++k)
                all = LocateIndex::keyText(row[columns[k]]).startsWith(LocateIndex::keyText(values[int(k)]), cs);
            if (all)
                found = p;
        }
    } else {
        LocateIndex* index = nullptr;
        // Reuses a hash built earlier for these columns and this case mode. If several qualify,
        // the last one in the list is used.
        for (auto& ix : m_indexes)
            if (ix->covers(columns, options.caseInsensitive))
                index = ix.get();
        if (!index) {
            m_indexes.push_back(std::make_unique<LocateIndex>(columns, options.caseInsensitive));
            index = m_indexes.back().get();
            // A new hash is filled from the shown rows that are not deleted, in display order.
            for (int rowNumber : m_shown)
                if (!m_deleted[rowNumber])
                    index->add(rowNumber, m_rows[rowNumber]);
        }
        // A key can match several rows. The smallest shown position wins, and rows no longer shown
        // (-1) are ignored.
        if (const QVector<int>* rows = index->find(values)) {
            for (int rowNumber : *rows) {
                const int p = positionOfRow(rowNumber);
                if (p >= 0 && (found < 0 || p < found))
                    found = p;
            }
        }
    }
    // On failure the current row and the eof/bof flags stay as they were.
    if (found < 0)
        return false;
    setCurrent(found);
    m_eof = m_bof = false;
    return true;
}

// ---------------------------------------------------------------- filter and order

bool Dataset::passes(const Row& row)
{
    // The expression is tested first; the callback runs only for rows it accepts.
    if (m_filter && !m_filter->accepts(row))
        return false;
    if (m_onFilterRecord) {
        // The callback reads the row under test through m_testedRow. It is cleared on every exit,
        // including by exception, so field reads never point at a row of an earlier test.
        m_testedRow = &row;
        bool ok = false;
        try {
            ok = m_onFilterRecord(*this);
        } catch (...) {
            m_testedRow = nullptr;
            throw;
        }
        m_testedRow = nullptr;
        return ok;
    }
    return true;
}

void Dataset::setFilter(const QString& expression)
{
    // The expression is parsed into a local first, so an expression that fails to parse leaves the
    // previous filter and its text in place. A blank expression removes the filter.
    std::unique_ptr<RowFilter> parsed;
    if (!expression.trimmed().isEmpty()) {
        parsed = std::make_unique<RowFilter>(expression);
        if (isActive())
            parsed->bind(*this);
    }
    m_filter = std::move(parsed);
    m_filterText = expression;
    // Nothing shown changes while filtering is off; the new filter applies at the next
    // setFiltered(true).
    if (isActive() && m_filtered)
        rebuildShown();
}

void Dataset::setOnFilterRecord(RecordFilter callback)
{
    m_onFilterRecord = std::move(callback);
    if (isActive() && m_filtered)
        rebuildShown();
}

void Dataset::setFiltered(bool on)
{
    if (on == m_filtered)
        return;
    m_filtered = on;
    if (isActive())
        rebuildShown();
}

std::vector<int> Dataset::fieldIndexes(const QString& names) const
{
    // Empty and blank names are skipped, so "A;;B" gives two columns. An unknown name throws
    // through fieldByName.
    static const QRegularExpression separators(QStringLiteral("[;,]"));
    std::vector<int> indexes;
    for (const QString& name : names.split(separators, Qt::SkipEmptyParts))
        if (!name.trimmed().isEmpty())
            indexes.push_back(fieldByName(name.trimmed())->index());
    return indexes;
}

void Dataset::resolveSortFields()
{
    m_sortFields = fieldIndexes(m_indexFieldNames);
}

void Dataset::setIndexFieldNames(const QString& names)
{
    const QString previous = m_indexFieldNames;
    m_indexFieldNames = names;
    // While closed, the names are only stored.
    if (!isActive())
        return;
    try {
        resolveSortFields();
    } catch (...) {
        m_indexFieldNames = previous;
        resolveSortFields();
        throw;
    }
    rebuildShown();
}

void Dataset::sortShown()
{
    if (m_sortFields.empty())
        return;
    // A stable sort keeps rows that tie on every key in their previous order: fetch order when
    // called from rebuildShown.
    std::stable_sort(m_shown.begin(), m_shown.end(), [this](int a, int b) {
        const Row& ra = m_rows[a];
        const Row& rb = m_rows[b];
        for (int f : m_sortFields) {
            const int c = compareValues(ra[f], rb[f]);
            if (c != 0)
                return c < 0;
        }
        return false;
    });
}

void Dataset::keepInOrder()
{
    // The current row is held by row number, because sorting moves positions.
    const int row = m_current >= 0 ? m_shown[std::size_t(m_current)] : -1;
    const std::vector<int> before = m_shown;
    sortShown();
    // When nothing moved, no signal is sent.
    if (m_shown == before)
        return;
    m_posDirty = true;
    if (row >= 0)
        m_current = int(std::find(m_shown.begin(), m_shown.end(), row) - m_shown.begin());
    if (emitting()) {
        emit layoutReset();
        emit currentChanged(m_current);
    }
}

void Dataset::rebuildShown()
{
    checkBrowseMode();
    // An order over part of the rows would be wrong once more rows arrive, so every row is fetched
    // before sorting.
    if (!m_sortFields.empty())
        fetchRemaining();
    const int currentRow = m_current >= 0 ? m_shown[m_current] : -1;
    m_shown.clear();
    for (int r = 0; r < int(m_rows.size()); ++r)
        if (!m_deleted[r] && (!m_filtered || passes(m_rows[r])))
            m_shown.push_back(r);
    sortShown();
    m_posDirty = true;
    m_indexes.clear();
    // The current row stays current when still shown, else the first row.
    int position = m_shown.empty() ? -1 : 0;
    if (currentRow >= 0) {
        const auto it = std::find(m_shown.begin(), m_shown.end(), currentRow);
        if (it != m_shown.end())
            position = int(it - m_shown.begin());
    }
    m_current = position;
    m_bof = true;
    m_eof = m_shown.empty();
    if (emitting()) {
        emit layoutReset();
        emit currentChanged(m_current);
    }
}

// ---------------------------------------------------------------- bound controls

void Dataset::disableControls()
{
    // Suspensions nest: only the first disable emits controlsSuspended, and only the matching last
    // enable emits controlsResumed. An unmatched enable is ignored.
    if (m_disableCount++ == 0)
        emit controlsSuspended();
}

void Dataset::enableControls()
{
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0)
        emit controlsResumed();
}

} // namespace db
