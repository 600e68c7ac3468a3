#pragma once
#include <QString>
#include <QVariant>
#include <QVector>

namespace report {

struct ReportColumn;

// What stands above the table of a report: its title band, the date of the
// page header and the printed columns.
struct ReportHead {
    QString title;    // the report's title; empty when no title band prints
    QString caption;  // the title band's right caption ("Nb : 120"), or empty
    QString date;     // the page header's date text ("Le : 12/12/2026"), or empty
    qint64 rowCount = -1;  // rows in all; -1 when not known beforehand
    // The printed columns, in printed order; valid during the walk.
    QVector<const ReportColumn*> columns;
};

// One printed cell: the row's value (a null QVariant for a null) and the text
// the report prints for it, left empty for a number, a date or a time (the
// visitor formats those itself).
struct ReportCell {
    QVariant value;
    QString text;
};

// Receives a report in print order, with no pages: the same rows, group
// headers, totals and closing line that the printed report holds, with the
// same sums. Vectors are indexed by printed column.
class ReportVisitor {
public:
    virtual ~ReportVisitor() = default;

    virtual void begin(const ReportHead& head) = 0;
    // The heading of a group: the texts its header shows.
    virtual void groupHeader(const QString& text) = 0;
    // One row; return false to stop the walk.
    virtual bool row(const QVector<ReportCell>& cells) = 0;
    // Sums of a group (grand false) or of the whole report; only the columns
    // with a total are meant, the others hold 0.
    virtual void totals(bool grand, const QVector<double>& sums) = 0;
    virtual void closingNote(const QString& text) = 0;
};

} // namespace report
