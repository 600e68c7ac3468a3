#pragma once
#include <QColor>
#include <QFont>
#include <QString>

namespace report {

// Whether a band prints: never, always, or as the engine judges (a title band
// when there is a title, totals when a visible column has a total, a group
// header when rows are grouped, column titles always).
enum class BandVisibility { Hidden, Shown, Auto };

// Row height of the printed table: one line of the data font per row, or as
// many lines as the longest word-wrapped cell of the row needs.
enum class RowHeightMode { Fixed, Variable };

// What a band's caption is followed by. With Expression the caption itself
// is an expression over the row's fields and the slot prints its value only.
enum class SystemData { None, PageNumber, Date, ReportTitle, Expression };

enum class BandBorder { None, TopLine };

enum class Orientation { Portrait, Landscape };

// One of the three text slots of a band.
struct BandText {
    QString caption;
    SystemData data = SystemData::None;
};

struct BandSettings {
    BandVisibility visible = BandVisibility::Auto;
    BandText left;
    BandText center;
    BandText right;
    // Extra height of the band in points (1/72 inch), shared above and below
    // its text.
    int extend = 0;
    // Inset of the left and right captions from the printable edges, points.
    int indent = 0;
    BandBorder border = BandBorder::None;
    // Lettering of the page bands and the group header. A font given in
    // pixels is read as screen pixels (1/96 inch). The table bands (titles,
    // rows, totals) use each column's own fonts instead.
    QFont font;
};

// The paper and its margins, millimetres. width and length are those of the
// sheet held in portrait; Landscape exchanges them. The margins apply to the
// sheet as printed (top is the top of the landscape page in Landscape).
struct PageSetup {
    double width = 210.0;
    double length = 297.0;
    double marginTop = 10.0;
    double marginLeft = 10.0;
    double marginRight = 10.0;
    double marginBottom = 15.0;
    Orientation orientation = Orientation::Portrait;

    double pageWidth() const;   // mm, as printed
    double pageHeight() const;  // mm, as printed
};

struct ReportOptions {
    bool firstPageHeader = true;   // page header on the first page too
    bool printIfEmpty = true;      // a report without rows still gives a page
    bool showProgress = true;      // progress shown while printing
    bool groupForceNewPage = false;// every group starts a new page
    bool allPagesTitle = false;    // title band on every page, not only the first
    bool modal = true;             // the preview blocks the other windows
};

struct PreviewSettings {
    int formHeight = 700;  // px
    int formWidth = 900;   // px
    bool showThumbs = true;
    // A line under the pages (rows left out, say); empty: no line.
    QString status;
};

struct ReportBands {
    BandSettings pageHeader;
    BandSettings pageTitle;
    BandSettings gridTitles;
    BandSettings gridColumns;
    BandSettings gridTotals;
    BandSettings groupHeader;
    BandSettings groupTotals;
    BandSettings groupFooter;
    BandSettings pageFooter;
};

// Everything that shapes a printed report except its columns and rows.
// The defaults are the house layout: "XX : <page>" and "Le : <date>" in the
// page header, the title centred in a bold title band with a top line, the
// group value on the left of the group header, A4 portrait with a 15 mm
// bottom margin, silver grid lines 1 px wide.
struct ReportSettings {
    ReportSettings();

    PageSetup page;
    bool colLines = false;
    bool rowLines = false;
    QColor lineColor = QColor(0xC0, 0xC0, 0xC0);
    int lineWidth = 1;  // screen px (1/96 inch)
    RowHeightMode rowHeight = RowHeightMode::Fixed;
    QString title;
    ReportBands bands;
    ReportOptions options;
    // Rows are grouped by the value of this expression; empty: no grouping.
    QString groupExpression;
    // A line printed after everything else, at the end of the report (after
    // the grand totals), left-aligned in the printable width in the page
    // header's lettering; empty: nothing.
    QString closingNote;
    // Says that the row limit left rows out ("Liste limitée aux 500 premières
    // lignes"); empty when it did not. The printed report shows it as the
    // closing note where no count tells it; a spreadsheet, which has no
    // count line, always ends with it.
    QString rowsLeftOutNote;
    PreviewSettings preview;
};

// The environment's default font at a height in screen pixels.
QFont defaultFont(int pixelHeight, bool bold = false);

} // namespace report
