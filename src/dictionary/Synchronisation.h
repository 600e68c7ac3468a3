#pragma once
#include <QString>
#include <QStringList>

namespace data {
class TableList;
class TDataRep;
} // namespace data
namespace db {
class Connection;
class Dataset;
class Field;
class Query;
class Table;
} // namespace db

namespace dictionary {

// Server-side condition of the dictionary's normal view: entries whose column
// name begins with the letters ID, in any letter case, are not fetched.
QString idHidingCondition();

// The name a column is shown under: first character upper-cased when it is
// an ASCII letter a-z, every later "_" turned into a space, nothing trimmed.
// "date_naissance" -> "Date naissance", "_code" -> "_code".
QString displayName(const QString& columnName);

// Whether the columns of `table` get dictionary entries. View only: the
// upper-cased name (ASCII letters only) contains "VIEW"; otherwise the name
// is in `tables`, letter case ignored.
bool qualifies(const QString& table, bool viewOnly, const data::TableList& tables);

// One row of the schema query.
struct SchemaColumn {
    QString table;
    QString column;
    QString type;       // SQL type name as the server reports it, lower case
    int length = 0;     // characters; 0 none; -1 unlimited
    int position = 0;   // ordinal position, from 1
    int scale = 0;      // decimals of an exact numeric; 0 none
};

// `text` as a dictionary column stores it: cut to the column's declared
// width (not cut when the width is unknown).
QString storedForm(const db::Field& field, const QString& text);

// What a synchronisation run did, for its closing message.
struct SyncReport {
    int added = 0;
    // Columns that got no entry because their name, cut to the dictionary's
    // width, is that of another column of the same table: "table.column",
    // full names, in the order of the column list.
    QStringList notEntered;
    // Views whose columns the database could not list (a table or a column
    // they read no longer exists); their columns were skipped.
    QStringList skippedViews;

    // Whether anything was left out; a clean run says nothing.
    bool isClean() const { return notEntered.isEmpty() && skippedViews.isEmpty(); }
    // The run's closing message in French: what was added, what was left
    // out and what to do about it.
    QString message() const;
};

// Sets the columns of the row being appended to `mpd` to the values of a new
// entry for `column` (does not post).
void setNewEntry(db::Dataset& mpd, const SchemaColumn& column);

// Adds to the dictionary `mpd` (over ParaMPD, open) one entry for every
// column of a qualifying table that has none yet, reading the columns from
// `schema`, whose statement is set to the dialect's column list at each run
// (views the database cannot list are left out and, when they qualify,
// named in skippedViews). Existing entries are
// never changed. Each new entry is stored by its own insert as soon as it is
// built, so a run stopped by an error keeps what it added.
//
// Before the run a pending edit of `mpd` is posted (it would be lost when the
// dataset reopens). The run switches the table choice (client-side filter)
// off; after a run that ends normally `mpd` is read again with the ID-hiding
// condition, filtering stays off and the first row is current. On an error
// the run stops there: the entry being built is dropped, the schema query is
// closed, `mpd` is read again without the ID-hiding condition (every entry in
// sight) and the error is thrown on.
//
// The existence test looks in every entry of the dictionary as it stands
// when the run starts, ID entries included (their keys are read apart, not
// into `mpd`), plus the entries the run adds. It compares the table and
// column names exactly, letter case
// included, as they are stored: a name longer than its dictionary column is
// compared cut to that width, so that a second run finds the entry the first
// one stored. Two columns of one table whose cut names are the same share
// one entry: the later one is reported in notEntered, every run.
SyncReport synchronise(db::Table& mpd, db::Query& schema, const data::TableList& tables, bool viewOnly);

// Sets up `mpd` as the dictionary over ParaMPD (all rows fetched, the
// ID-hiding condition on) and `schema` as the database's column list, as
// the dictionary window and the command line both use them.
void setUpDictionary(db::Table& mpd);
void setUpColumnList(db::Query& schema, db::Connection& connection);

// One synchronisation of the connected database's dictionary without a
// window (the command line): the same datasets and the same run as the
// dictionary window's "Mise à jour base". Throws when the run cannot be made.
SyncReport synchroniseDatabase(data::TDataRep& dataRep, bool viewOnly);

} // namespace dictionary
