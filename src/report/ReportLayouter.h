#pragma once
#include "report/Expression.h"
#include "report/ReportColumn.h"
#include "report/ReportSettings.h"
#include "report/TextMeasurer.h"

#include <QDate>
#include <QVariant>
#include <QVector>

namespace report {

class ReportVisitor;
class RowSource;
struct Page;
struct PageItem;

// Where the layout stands between two pages: the next thing to print and the
// running totals. A page is laid out again from its start cursor alone.
struct LayoutCursor {
    enum class Step {
        NextRow,          // look at row `row`: end of data, new group or same group
        GroupTotals,      // totals of the group that just ended
        PageBreak,        // a group that must start on a new page
        StartGroup,       // the group of row `row` begins
        GroupHeader,      // its header
        RowBody,          // row `row` itself
        FinalGroupTotals, // totals of the last group
        GrandTotals,
        ClosingNote,      // the line that ends the report
        Done,
    };
    Step step = Step::NextRow;
    qint64 row = 0;
    int pageNumber = 1;
    bool hasGroup = false;
    qint64 groupFirstRow = -1;
    QVariant groupKey;
    QVariant pendingKey;
    QVector<double> groupSums;
    QVector<double> grandSums;
    // A row taller than the room left, split across pages: the next line of
    // each of its cells. Empty while the row has not started printing.
    QVector<int> rowLines;
};

// Turns settings, columns and rows into pages. Built once per report (it
// checks the report and compiles its expressions, throwing on a fault), then
// asked for one page at a time: layoutPage() is the whole algorithm and holds
// no state of its own beyond the row source's position.
class ReportLayouter {
public:
    ReportLayouter(const ReportSettings& settings, const QVector<ReportColumn>& columns,
                   RowSource* rows, const QDate& printDate);

    // The cursor of the first page; Done at once for a report with no page.
    LayoutCursor start() const;
    // Whether the report has a first page at all (rows, or print if empty).
    bool hasPages() const;
    // Lays out the page that starts at `cursor` into `out` (nullptr: only
    // find where the page ends) and moves `cursor` to the next page's start.
    void layoutPage(LayoutCursor& cursor, Page* out) const;
    static bool isLast(const LayoutCursor& cursor) { return cursor.step == LayoutCursor::Step::Done; }

    qint64 rowCountHint() const;

    // Walks the whole report once from its first row, without pages: the
    // head, then every group header, row, group total, the grand totals and
    // the closing line, each only where the printed report shows it, with
    // the sums it prints. Returns false when the visitor stopped it.
    bool walk(ReportVisitor& visitor) const;

private:
    struct Column {
        int field = -1;
        double x = 0.0;      // mm
        double width = 0.0;  // mm
        const ReportColumn* def = nullptr;
        bool total = false;
        QFont dataFont;   // in points
        QFont titleFont;  // in points
        double dataLine = 0.0;  // mm, one line of the data font
    };
    // A cell of a row with variable height, as lines of text.
    struct CellLines {
        QStringList lines;
        QFont font;
    };
    struct Slot {
        const BandText* text = nullptr;
        Expression expression;
    };
    struct Band {
        const BandSettings* settings = nullptr;
        QFont font;
        double height = 0.0;  // mm
        Slot left, center, right;
    };
    class PageBuilder;

    void prepareBand(Band& band, const BandSettings& settings) const;
    bool positionAt(qint64 row) const;
    void resolveNextRow(LayoutCursor& c) const;
    void settle(LayoutCursor& c) const;
    // Opens the group of row c.row: its key, first row and zero sums.
    void openGroup(LayoutCursor& c) const;
    // The texts that show a group's value at its start (its header band,
    // or the title band of a report with a page per group), read from the
    // current row.
    QString groupHeading() const;
    bool stepVisible(const LayoutCursor& c) const;
    double rowHeight() const;
    // Adds the current row's values to the group and grand sums of the
    // total columns.
    void addRowToSums(LayoutCursor& c) const;
    QString cellText(const Column& column) const;
    // Whether the row source's current value of `column` is a number or a
    // date, printed whole or as "###" but never in part.
    bool isFigure(const Column& column) const;
    // Lines of the current row's cell in `column`, for variable row height.
    CellLines cellLines(const Column& column) const;
    // A single-line text item that never shows a part of a figure nor a
    // clipped text: figures shrink (down to 60 % of `font`) or become "###",
    // other texts keep their beginning followed by "…". The text is a figure
    // when `figure` is set, or, with `cell`, when the current row's value in
    // that column is one (only asked of a text that does not fit).
    void placeLine(PageBuilder& b, int role, const QRectF& rect, const QString& text,
                   const QFont& font, int flags, bool figure, int column = -1,
                   const Column* cell = nullptr) const;
    QString slotText(const Slot& slot, int pageNumber, bool rowAvailable) const;
    qint64 pageRow(const LayoutCursor& c) const;

    void placeBand(PageBuilder& b, const Band& band, double y, int pageNumber, bool rowAvailable,
                   int role) const;
    void placeTotals(PageBuilder& b, const QVector<double>& sums, double y, int role) const;

    ReportSettings m_settings;
    QVector<ReportColumn> m_columnSpecs;
    QVector<Column> m_columns;  // visible columns, in order
    RowSource* m_rows = nullptr;
    QString m_dateText;
    TextMeasurer m_measure;
    Expression m_group;
    mutable qint64 m_at = -2;  // row the source stands on, as far as we moved it
    // Texts of the page bands' expression slots, read from row m_captionRow:
    // a group over several pages prints its first row's captions on each
    // without the rows being read again from that row.
    void loadCaptions(qint64 row) const;
    mutable qint64 m_captionRow = -2;
    mutable bool m_captionAvailable = false;
    mutable QVector<std::pair<const Slot*, QString>> m_captionTexts;

    double m_left = 0, m_right = 0, m_top = 0, m_bottom = 0;  // printable area, mm
    double m_padH = 1.0, m_padV = 0.5;                        // cell padding, mm
    double m_lineWidth = 0.0;                                 // grid lines, mm
    Band m_header, m_title, m_groupHeader;
    bool m_showHeader = true, m_showTitle = false, m_showTitles = true, m_showRows = true;
    bool m_grouping = false, m_showGroupHeader = false, m_showGroupTotals = false;
    bool m_showGrandTotals = false;
    bool m_showClosingNote = false;
    QFont m_noteFont;
    double m_noteHeight = 0.0;
    double m_bodyTop = 0.0;  // mm, top of the rows on a page after the first
    double m_titlesHeight = 0.0, m_fixedRowHeight = 0.0, m_totalsHeight = 0.0;
    QVector<QString> m_titleTexts;
};

} // namespace report
