/*
 * Lays out a tabular report one page at a time as a state machine over a LayoutCursor: layoutPage
 * moves the cursor through group openings, group headers, rows, group and grand totals and the
 * closing note, puts the page bands and column titles at the top of each page, and stops at the
 * first block that does not fit. The constructor checks the margins, fields and expressions and
 * works out the column positions, band heights and block heights in advance, so report faults
 * raise before any page is made. A PageBuilder collects positioned text and line items into a
 * Page, or collects nothing when layoutPage gets no page, which lets the same code only count
 * pages. The row source is shared mutable state: positionAt moves it and remembers the current
 * row, and every value read relies on a positionAt to the right row just before it. Running sums
 * live in the cursor, and a row is added to them only once it has been placed whole or skipped.
 */
#include "report/ReportLayouter.h"

#include "common/Errors.h"
#include "common/FormatSettings.h"
#include "common/NumberPicture.h"
#include "report/Page.h"
#include "report/RowSource.h"
#include "report/VariantKinds.h"

#include <algorithm>
#include <cmath>

namespace report {

namespace {

// Converts points to millimetres (72 points to the inch); the band extend and indent settings are
// in points.
constexpr double kMmPerPoint = 25.4 / 72.0;
// Converts screen pixels at 96 per inch to millimetres, for the line width setting: a width of 3
// px prints 3 × 25.4 / 96 ≈ 0.79 mm.
constexpr double kMmPerScreenPx = 25.4 / 96.0;
// Slack for comparing accumulated millimetre positions, so a block ending exactly on the bottom
// margin still counts as fitting.
constexpr double kEpsilon = 1e-6;
constexpr double kRuleWidth = 0.2;  // mm, the title band's top line and the totals rule
// A figure too wide for its cell is printed down to this share of its font's
// size before it gives way to "###".
constexpr double kSmallestFigure = 0.6;

using Step = LayoutCursor::Step;

// Shown always prints, Auto prints only when `automatic` holds (for example the page title when
// the report has a title), and Hidden never prints.
bool shown(BandVisibility v, bool automatic)
{
    return v == BandVisibility::Shown || (v == BandVisibility::Auto && automatic);
}

} // namespace

// Collects the items of one page (or nothing, when only paginating) and
// draws the vertical grid lines of each run of table rows when it closes.
class ReportLayouter::PageBuilder {
public:
    // With `page` null, every method collects nothing while gridBlock still tracks the run, so
    // pagination runs the same code as layout.
    PageBuilder(const ReportLayouter& l, Page* page) : m_l(l), m_page(page) {}

    bool active() const { return m_page != nullptr; }

    void text(ItemRole role, const QRectF& rect, const QString& text, const QFont& font, int flags,
              int column = -1)
    {
        // Empty texts add no item, so blank slots and cells cost nothing on the page.
        if (!m_page || text.isEmpty())
            return;
        // Built whole: a default font, made and then replaced, would cost a
        // look-up of the application's font per item; the colour is copied
        // rather than made from its name each time.
        static const QColor black(Qt::black);
        m_page->items.push_back(PageItem{.kind = PageItem::Kind::Text, .role = role, .rect = rect, .text = text,
                                         .font = font, .flags = flags, .color = black, .column = column});
    }

    void line(ItemRole role, QPointF from, QPointF to, double width, const QColor& color)
    {
        if (!m_page)
            return;
        static const QFont noFont;  // a line has no text
        m_page->items.push_back(PageItem{.kind = PageItem::Kind::Line, .role = role, .rect = QRectF(from, to),
                                         .font = noFont, .color = color, .penWidth = width});
    }

    // A block of the table (titles, a row, totals) from y to y + height:
    // grows the current run and draws its row line.
    void gridBlock(double y, double height)
    {
        // Only the first block of a run draws a top line; each block then draws its bottom one,
        // which is also the top of the next block. Blocks 5 mm high at y 20 and 25 give lines at
        // 20, 25 and 30.
        if (m_runTop < 0) {
            m_runTop = y;
            if (m_l.m_settings.rowLines)
                rowLine(y);
        }
        m_runBottom = y + height;
        if (m_l.m_settings.rowLines)
            rowLine(y + height);
    }

    // Ends the current run of table blocks with its column lines.
    void closeRun()
    {
        // Column lines span the whole run, from its first block's top to its last block's bottom:
        // one at each column's left edge plus one at the last column's right edge, so n columns
        // give n + 1 lines.
        if (m_runTop >= 0 && m_l.m_settings.colLines) {
            const auto& cols = m_l.m_columns;
            for (int i = 0; i < cols.size(); ++i)
                colLine(cols[i].x);
            if (!cols.isEmpty())
                colLine(cols.last().x + cols.last().width);
        }
        // Reset even without column lines, so the next gridBlock starts a new run and draws its
        // own top line.
        m_runTop = -1;
    }

private:
    void rowLine(double y)
    {
        line(ItemRole::GridLine, {m_l.m_left, y}, {m_l.m_right, y}, m_l.m_lineWidth,
             m_l.m_settings.lineColor);
    }
    void colLine(double x)
    {
        line(ItemRole::GridLine, {x, m_runTop}, {x, m_runBottom}, m_l.m_lineWidth,
             m_l.m_settings.lineColor);
    }

    const ReportLayouter& m_l;
    Page* m_page;
    double m_runTop = -1;
    double m_runBottom = 0;
};

ReportLayouter::ReportLayouter(const ReportSettings& settings, const QVector<ReportColumn>& columns,
                               RowSource* rows, const QDate& printDate)
    : m_settings(settings), m_columnSpecs(columns), m_rows(rows)
{
    // Empty without a row source, in which case every visible column fails its field check below.
    const QStringList fields = rows ? rows->fieldNames() : QStringList();

    // Printable area.
    const PageSetup& p = m_settings.page;
    m_left = p.marginLeft;
    m_right = p.pageWidth() - p.marginRight;
    m_top = p.marginTop;
    m_bottom = p.pageHeight() - p.marginBottom;
    // Negative margins, or a printable area under 10 mm wide or high, leave no room for the report
    // and raise before anything else is prepared.
    if (p.marginLeft < 0 || p.marginRight < 0 || p.marginTop < 0 || p.marginBottom < 0
        || m_right - m_left < 10.0 || m_bottom - m_top < 10.0)
        throw common::Error(QStringLiteral("Les marges de la page ne laissent pas de place pour "
                                           "imprimer le rapport."));
    // A negative width counts as 0 before the conversion from screen pixels to millimetres.
    m_lineWidth = std::max(0, m_settings.lineWidth) * kMmPerScreenPx;

    // Visible columns, their fields and their widths scaled to the printable width.
    double total = 0.0;
    for (const ReportColumn& def : m_columnSpecs) {
        if (!def.visible)
            continue;
        Column c;
        c.def = &def;
        // A field name wins over the index; a name the rows do not have raises here, before any
        // page, rather than printing an empty column.
        if (!def.fieldName.isEmpty()) {
            c.field = rows ? rows->fieldIndex(def.fieldName) : -1;
            if (c.field < 0)
                throw common::Error(
                    QStringLiteral("Le champ '%1' de la colonne '%2' est absent des données du rapport.")
                        .arg(def.fieldName, def.title));
        } else {
            c.field = def.field;
            if (c.field < 0 || c.field >= fields.size())
                throw common::Error(
                    QStringLiteral("La colonne '%1' n'est reliée à aucun champ des données du rapport.")
                        .arg(def.title));
        }
        c.total = def.total == TotalType::Sum;
        c.dataFont = printFont(def.dataFont);
        c.titleFont = printFont(def.titleFont);
        // Negative widths count as 0 in the shares.
        total += std::max(0, def.width);
        m_columns.push_back(c);
    }
    const double printable = m_right - m_left;
    double x = m_left;
    for (Column& c : m_columns) {
        // Each visible column gets its share of the printable width: widths 64 and 128 on 180 mm
        // give 60 and 120 mm. When every width is 0, the columns share the width equally.
        c.width = total > 0 ? printable * std::max(0, c.def->width) / total
                            : printable / m_columns.size();
        // Columns are placed side by side from the left margin, so the last one ends on the right
        // margin.
        c.x = x;
        x += c.width;
    }

    // Expressions, checked before anything is printed.
    m_grouping = !m_settings.groupExpression.trimmed().isEmpty();
    // Compiled once against the field names and evaluated for each row by resolveNextRow.
    if (m_grouping)
        m_group = Expression::compile(m_settings.groupExpression, fields);
    // Formatted once, so the same date prints on every page.
    m_dateText = (printDate.isValid() ? printDate : QDate::currentDate())
                     .toString(common::formatSettings().shortDateFormat);

    const ReportBands& bands = m_settings.bands;
    prepareBand(m_header, bands.pageHeader);
    prepareBand(m_title, bands.pageTitle);
    prepareBand(m_groupHeader, bands.groupHeader);

    bool anyTotal = false;
    for (const Column& c : m_columns)
        anyTotal = anyTotal || c.total;
    m_showHeader = bands.pageHeader.visible != BandVisibility::Hidden;
    // A page title left on Auto prints only when the report has a title; the column titles and the
    // rows need at least one visible column.
    m_showTitle = shown(bands.pageTitle.visible, !m_settings.title.isEmpty());
    m_showTitles = bands.gridTitles.visible != BandVisibility::Hidden && !m_columns.isEmpty();
    m_showRows = bands.gridColumns.visible != BandVisibility::Hidden && !m_columns.isEmpty();
    // Group bands exist only when a group expression is set; on Auto they print.
    m_showGroupHeader = m_grouping && shown(bands.groupHeader.visible, true);
    // Totals print only the visible total columns: no such column, no band.
    m_showGroupTotals = m_grouping && anyTotal && shown(bands.groupTotals.visible, true);
    m_showGrandTotals = anyTotal && shown(bands.gridTotals.visible, true);
    // A closing note of only spaces prints nothing.
    m_showClosingNote = !m_settings.closingNote.trimmed().isEmpty();
    // The closing note uses the page header's font, and its block is one line plus the vertical
    // padding.
    m_noteFont = printFont(bands.pageHeader.font);
    m_noteHeight = m_measure.lineHeight(m_noteFont) + 2 * m_padV;

    // Heights of the table's blocks.
    m_titlesHeight = 0.0;
    m_fixedRowHeight = 0.0;
    m_totalsHeight = 0.0;
    for (Column& c : m_columns) {
        const QFont titleFont = c.titleFont;
        // Never below 0.1 mm, so a column narrower than its padding still has a width to wrap
        // into.
        const double inner = std::max(0.1, c.width - 2 * m_padH);
        // Titles wrap between words; a word wider than its column keeps its
        // beginning and ends with "…".
        const QStringList lines = m_measure.wrapLines(titleFont, c.def->title, inner, false);
        m_titleTexts.push_back(lines.join(u'\n'));
        // The titles block is as tall as the column with the most title lines: three lines of 4 mm
        // give 12 mm before padding.
        m_titlesHeight = std::max(m_titlesHeight, m_measure.lineHeight(titleFont) * lines.size());
        c.dataLine = m_measure.lineHeight(c.dataFont);
        m_fixedRowHeight = std::max(m_fixedRowHeight, c.dataLine);
        // Totals print in each column's title font, so their block height follows the title fonts.
        m_totalsHeight = std::max(m_totalsHeight, m_measure.lineHeight(titleFont));
    }
    m_titlesHeight += 2 * m_padV;
    m_fixedRowHeight += 2 * m_padV;
    m_totalsHeight += 2 * m_padV;

    // Where the rows begin on a page after the first, to know which rows are
    // taller than any page can hold.
    m_bodyTop = m_top;
    // Pages after the first always carry the page header when it shows, but the page title only
    // with allPagesTitle.
    if (m_showHeader)
        m_bodyTop += m_header.height;
    if (m_showTitle && m_settings.options.allPagesTitle)
        m_bodyTop += m_title.height;
    if (m_showTitles)
        m_bodyTop += m_titlesHeight;
}

void ReportLayouter::prepareBand(Band& band, const BandSettings& settings) const
{
    band.settings = &settings;
    band.font = printFont(settings.font);
    // One line of the band's font plus its extend in points: an extend of 6 adds 6 × 25.4 / 72 ≈
    // 2.1 mm.
    band.height = m_measure.lineHeight(band.font) + std::max(0, settings.extend) * kMmPerPoint;
    const QStringList fields = m_rows ? m_rows->fieldNames() : QStringList();
    auto prepare = [&](Slot& slot, const BandText& text) {
        slot.text = &text;
        if (text.data != SystemData::Expression)
            return;
        // An expression slot with no caption of its own shows the group value.
        const QString source = text.caption.trimmed().isEmpty() ? m_settings.groupExpression : text.caption;
        if (!source.trimmed().isEmpty())
            slot.expression = Expression::compile(source, fields);
    };
    prepare(band.left, settings.left);
    prepare(band.center, settings.center);
    prepare(band.right, settings.right);
}

qint64 ReportLayouter::rowCountHint() const
{
    // 0 without a row source; paintPages passes it to the progress as the row total.
    return m_rows ? m_rows->rowCount() : 0;
}

bool ReportLayouter::positionAt(qint64 row) const
{
    if (!m_rows)
        return false;
    // m_at remembers where the row source stands, so repeated reads of one row do not move it.
    if (m_at == row)
        return true;
    // The row right after the current one is reached with next(), and any other row with seek(). A
    // failure sets m_at to -2, so the next call seeks instead of trusting the position.
    bool ok = (m_at >= 0 && row == m_at + 1) ? m_rows->next() : m_rows->seek(row);
    m_at = ok ? row : -2;
    return ok;
}

LayoutCursor ReportLayouter::start() const
{
    LayoutCursor c;
    const int n = int(m_columns.size());
    // One running sum per visible column; columns without a total stay at 0.
    c.groupSums = QVector<double>(n, 0.0);
    c.grandSums = QVector<double>(n, 0.0);
    // A report with no rows and printIfEmpty off starts already done, so no page is laid out.
    if (!hasPages())
        c.step = Step::Done;
    return c;
}

bool ReportLayouter::hasPages() const
{
    // Row 0 existing is enough, and positionAt also leaves the source on it.
    return m_settings.options.printIfEmpty || positionAt(0);
}

void ReportLayouter::resolveNextRow(LayoutCursor& c) const
{
    // Past the last row, the open group, if there is one, closes before the grand totals.
    if (!positionAt(c.row)) {
        c.step = (m_grouping && c.hasGroup) ? Step::FinalGroupTotals : Step::GrandTotals;
        return;
    }
    if (!m_grouping) {
        c.step = Step::RowBody;
        return;
    }
    // The group expression reads the row that positionAt has just reached.
    QVariant key = m_group.evaluate(*m_rows);
    // A null reads as the empty text: both are the same group.
    if (key.isNull())
        key = QVariant(QString());
    // The first row opens the first group. A different key first closes the open group, with the
    // new key waiting in pendingKey until openGroup takes it.
    if (!c.hasGroup) {
        c.pendingKey = key;
        c.step = Step::StartGroup;
    } else if (!Expression::sameValue(key, c.groupKey)) {
        c.pendingKey = key;
        c.step = Step::GroupTotals;
    } else {
        c.step = Step::RowBody;
    }
}

// Only the steps that print a block can be visible; the bookkeeping steps never are, so settle
// resolves them instead of stopping on them.
bool ReportLayouter::stepVisible(const LayoutCursor& c) const
{
    switch (c.step) {
    case Step::GroupTotals:
    case Step::FinalGroupTotals:
        return m_showGroupTotals;
    case Step::GroupHeader:
        return m_showGroupHeader;
    case Step::RowBody:
        return m_showRows;
    case Step::GrandTotals:
        return m_showGrandTotals;
    case Step::ClosingNote:
        return m_showClosingNote;
    default:
        return false;
    }
}

// Moves the cursor over everything that prints nothing, up to the next block
// that does (or the end). Used at the top and bottom of a page, so a page
// never starts with a forced break and a report never ends on a blank page.
void ReportLayouter::settle(LayoutCursor& c) const
{
    for (;;) {
        switch (c.step) {
        case Step::Done:
            return;
        case Step::NextRow:
            resolveNextRow(c);
            continue;
        // At the top of a page a forced break has already taken effect, and at the end of a page
        // the next page starts anyway, so the break just becomes the group opening.
        case Step::PageBreak:
            c.step = Step::StartGroup;
            continue;
        case Step::StartGroup:
            openGroup(c);
            continue;
        default:
            break;
        }
        // A block that prints stops the walk, leaving the cursor on it for layoutPage.
        if (stepVisible(c))
            return;
        switch (c.step) {
        case Step::GroupTotals:
            // Hidden group totals still force a new page for the next group when groupForceNewPage
            // is set.
            c.step = m_settings.options.groupForceNewPage ? Step::PageBreak : Step::StartGroup;
            break;
        case Step::GroupHeader:
            c.step = Step::RowBody;
            break;
        case Step::RowBody:
            // Rows hidden (a summary report): they still count in the totals.
            positionAt(c.row);
            addRowToSums(c);
            ++c.row;
            c.step = Step::NextRow;
            break;
        case Step::FinalGroupTotals:
            c.step = Step::GrandTotals;
            break;
        case Step::GrandTotals:
            c.step = Step::ClosingNote;
            break;
        case Step::ClosingNote:
            c.step = Step::Done;
            break;
        default:
            return;
        }
    }
}

void ReportLayouter::openGroup(LayoutCursor& c) const
{
    c.hasGroup = true;
    // The group's first row is kept for the expression captions of every page the group spans, and
    // the group sums restart at 0.
    c.groupKey = c.pendingKey;
    c.groupFirstRow = c.row;
    c.groupSums.fill(0.0);
    c.step = Step::GroupHeader;
}

void ReportLayouter::addRowToSums(LayoutCursor& c) const
{
    // Reads whatever row the source stands on, so callers position it first.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].total) {
            const double v = numberOf(m_rows->value(m_columns[i].field));
            c.groupSums[i] += v;
            c.grandSums[i] += v;
        }
}

QString ReportLayouter::cellText(const Column& column) const
{
    const ValueFormat& format = column.def->format;
    // A format that does not apply to this value, such as a picture on a text field, falls back to
    // the source's own display text.
    if (!format.isEmpty()) {
        const QVariant v = m_rows->value(column.field);
        if (format.appliesTo(v))
            return format.format(v, QString());
    }
    return m_rows->displayText(column.field);
}

bool ReportLayouter::isFigure(const Column& column) const
{
    return report::isFigure(m_rows->value(column.field));
}

ReportLayouter::CellLines ReportLayouter::cellLines(const Column& column) const
{
    const QString text = cellText(column);
    const double inner = std::max(0.1, column.width - 2 * m_padH);
    // A one-line text that fits keeps the column's font.
    if (!text.contains(u'\n') && m_measure.fits(column.dataFont, text, inner))
        return {QStringList{text}, column.dataFont};
    // A figure is not wrapped but shrunk on one line; with a 10 pt data font it may go down to 6
    // pt.
    if (isFigure(column)) {
        const auto fit = m_measure.fitFigure(column.dataFont, text, inner,
                                             column.dataFont.pointSizeF() * kSmallestFigure);
        return {QStringList{fit.text}, fit.font};
    }
    // Other text wraps into as many lines as it needs; only variable-height rows show all of them.
    return {m_measure.wrapLines(column.dataFont, text, inner, true), column.dataFont};
}

void ReportLayouter::placeLine(PageBuilder& b, int roleValue, const QRectF& rect, const QString& text,
                               const QFont& font, int flags, bool figure, int column, const Column* cell) const
{
    if (!b.active() || text.isEmpty())
        return;
    const auto role = ItemRole(roleValue);
    // The text is known to fit its box, so the painter is told not to clip:
    // a device that rounds glyph widths differently may not shave it.
    flags = (flags & ~int(Qt::TextWordWrap)) | Qt::TextDontClip;
    // The item is always one line: line ends become spaces, "\r\n" first so that it gives one
    // space rather than two.
    QString line = text;
    // One pass over the text for both line ends: most texts have none.
    if (std::any_of(line.cbegin(), line.cend(), [](QChar c) { return c == u'\n' || c == u'\r'; })) {
        line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        line.replace(u'\n', u' ');
        line.replace(u'\r', u' ');
    }
    // Text that fits prints as it is. A figure, known from the caller or from the cell's value,
    // shrinks. Anything else is cut short by elide.
    if (m_measure.fits(font, line, rect.width())) {
        b.text(role, rect, line, font, flags, column);
    } else if (figure || (cell && isFigure(*cell))) {
        const auto fit = m_measure.fitFigure(font, line, rect.width(), font.pointSizeF() * kSmallestFigure);
        b.text(role, rect, fit.text, fit.font, flags, column);
    } else {
        b.text(role, rect, m_measure.elide(font, line, rect.width()), font, flags, column);
    }
}

// The row whose values the page's expression captions show: the first row
// of the group in force at the top of the page.
void ReportLayouter::loadCaptions(qint64 row) const
{
    // Consecutive pages with the same caption row reuse the texts read before, even though the row
    // source has since moved on to later rows.
    if (row == m_captionRow)
        return;
    m_captionRow = row;
    m_captionTexts.clear();
    m_captionAvailable = false;
    // With no row in force, such as the grand totals page of an ungrouped report, expression
    // captions print empty.
    if (row < 0)
        return;
    QVector<const Slot*> expressionSlots;
    // Only the page header and the title are cached; the group header reads its row when it is
    // placed.
    for (const Band* band : {&m_header, &m_title})
        for (const Slot* slot : {&band->left, &band->center, &band->right})
            if (slot->text && slot->text->data == SystemData::Expression && !slot->expression.isNull())
                expressionSlots << slot;
    if (expressionSlots.isEmpty()) {
        // Nothing to read: only whether the row exists matters, and it does
        // when the cursor names it.
        m_captionAvailable = true;
        return;
    }
    m_captionAvailable = positionAt(row);
    if (!m_captionAvailable)
        return;
    // slotText finds no cached entry for these slots yet, so it evaluates them on the row just
    // reached.
    for (const Slot* slot : expressionSlots)
        m_captionTexts.push_back({slot, slotText(*slot, 0, true)});
}

qint64 ReportLayouter::pageRow(const LayoutCursor& c) const
{
    switch (c.step) {
    // A group about to open shows its own first row, which is the cursor's row.
    case Step::StartGroup:
    case Step::GroupHeader:
        return c.row;
    case Step::RowBody:
        // Without grouping, a page shows the values of the row it starts with.
        return m_grouping && c.hasGroup ? c.groupFirstRow : c.row;
    default:
        // Totals, the closing note and a finished cursor show the group opened last; with no group
        // there is no row, and the captions stay blank.
        return c.hasGroup ? c.groupFirstRow : -1;
    }
}

QString ReportLayouter::slotText(const Slot& slot, int pageNumber, bool rowAvailable) const
{
    const BandText& t = *slot.text;
    switch (t.data) {
    case SystemData::None:
        return t.caption;
    case SystemData::PageNumber:
        // The caption is a prefix: "Page " on page 3 prints "Page 3".
        return t.caption + QString::number(pageNumber);
    case SystemData::Date:
        return t.caption + m_dateText;
    case SystemData::ReportTitle:
        return t.caption + m_settings.title;
    case SystemData::Expression:
        if (!rowAvailable || slot.expression.isNull())
            return {};
        // Page captions come from the cache of loadCaptions, so they show the caption row even
        // when the source stands elsewhere.
        for (const auto& [cached, text] : m_captionTexts)
            if (cached == &slot)
                return text;
        // An expression that is just one field prints like that field's cell, through the source's
        // display text.
        if (slot.expression.singleField() >= 0)
            return m_rows->displayText(slot.expression.singleField());
        return Expression::toText(slot.expression.evaluate(*m_rows));
    }
    return {};
}

void ReportLayouter::placeBand(PageBuilder& b, const Band& band, double y, int pageNumber,
                               bool rowAvailable, int role) const
{
    if (!b.active())
        return;
    const BandSettings& s = *band.settings;
    // The indent, in points, insets only the left and right texts; the centred text uses the full
    // width.
    const double indent = std::max(0, s.indent) * kMmPerPoint;
    const QRectF full(m_left, y, m_right - m_left, band.height);
    const QRectF inset = full.adjusted(indent, 0, -indent, 0);
    if (s.border == BandBorder::TopLine)
        b.line(ItemRole::Border, {m_left, y}, {m_right, y}, kRuleWidth, Qt::black);
    // Page numbers and dates are shrunk to fit rather than elided.
    auto figure = [](const Slot& slot) {
        return slot.text->data == SystemData::PageNumber || slot.text->data == SystemData::Date;
    };
    placeLine(b, role, inset, slotText(band.left, pageNumber, rowAvailable), band.font,
              Qt::AlignLeft | Qt::AlignVCenter, figure(band.left));
    placeLine(b, role, full, slotText(band.center, pageNumber, rowAvailable), band.font,
              Qt::AlignHCenter | Qt::AlignVCenter, figure(band.center));
    placeLine(b, role, inset, slotText(band.right, pageNumber, rowAvailable), band.font,
              Qt::AlignRight | Qt::AlignVCenter, figure(band.right));
}

void ReportLayouter::placeTotals(PageBuilder& b, const QVector<double>& sums, double y, int role) const
{
    // The totals join the grid run, so the column lines go through them.
    b.gridBlock(y, m_totalsHeight);
    if (!b.active())
        return;
    // A rule across the page separates the totals from the rows above.
    b.line(ItemRole::Border, {m_left, y}, {m_right, y}, kRuleWidth, Qt::black);
    for (int i = 0; i < m_columns.size(); ++i) {
        const Column& c = m_columns[i];
        if (!c.total)
            continue;
        const QRectF rect(c.x + m_padH, y + m_padV, c.width - 2 * m_padH, m_totalsHeight - 2 * m_padV);
        // Without a horizontal alignment on the column, totals align right.
        const Qt::Alignment h = c.def->alignment & Qt::AlignHorizontal_Mask;
        placeLine(b, role, rect, common::formatPicture(sums[i], c.def->totalMask), c.titleFont,
                  int(h ? h : Qt::AlignRight) | Qt::AlignVCenter, true, i);
    }
}

void ReportLayouter::layoutPage(LayoutCursor& c, Page* out) const
{
    // With `out` null this only paginates: the cursor moves as for a real page, but nothing is
    // collected.
    PageBuilder b(*this, out);
    const int pageNumber = c.pageNumber;
    // Skips the bookkeeping steps first, so firstRow and the caption row are those of the first
    // block that prints.
    settle(c);
    if (out) {
        out->number = pageNumber;
        out->width = m_settings.page.pageWidth();
        out->height = m_settings.page.pageHeight();
        out->items.clear();
        out->firstRow = c.row;
    }

    double y = m_top;
    // Page bands. Their expression captions read the first row of the group
    // in force at the top of the page.
    const qint64 captionRow = pageRow(c);
    loadCaptions(captionRow);
    const bool rowAvailable = m_captionAvailable;
    // The page header skips page 1 unless firstPageHeader is set; the title prints on page 1 and,
    // with allPagesTitle, on every page.
    if (m_showHeader && (pageNumber > 1 || m_settings.options.firstPageHeader)) {
        placeBand(b, m_header, y, pageNumber, rowAvailable, int(ItemRole::PageHeader));
        y += m_header.height;
    }
    if (m_showTitle && (pageNumber == 1 || m_settings.options.allPagesTitle)) {
        placeBand(b, m_title, y, pageNumber, rowAvailable, int(ItemRole::PageTitle));
        y += m_title.height;
    }
    // Column titles head every page and open the page's grid run.
    if (m_showTitles) {
        b.gridBlock(y, m_titlesHeight);
        if (out)
            for (int i = 0; i < m_columns.size(); ++i) {
                const Column& col = m_columns[i];
                const QRectF rect(col.x + m_padH, y + m_padV, col.width - 2 * m_padH,
                                  m_titlesHeight - 2 * m_padV);
                b.text(ItemRole::ColumnTitle, rect, m_titleTexts[i], col.titleFont,
                       int(col.def->alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter
                           | Qt::TextDontClip,
                       i);
            }
        y += m_titlesHeight;
    }

    const bool variable = m_settings.rowHeight == RowHeightMode::Variable;
    bool placed = false;  // a block of the body is on the page
    // Per-column scratch space, filled by measureRow and read by the placing code right after it.
    QVector<QString> texts(m_columns.size());
    QVector<CellLines> lines(m_columns.size());
    // The first block of a page always fits, even when it is taller than the page, so layout never
    // stalls on a block no page can hold. Page bands and column titles do not count as placed.
    auto fits = [&](double h) { return !placed || y + h <= m_bottom + kEpsilon; };
    // Height of what is left to print of row `row`, from line `from[i]` of
    // each cell (all of it when `from` is empty). Leaves the row's texts in
    // `texts` (fixed height, when laying out) or `lines` (variable height).
    auto measureRow = [&](qint64 row, const QVector<int>& from) {
        positionAt(row);
        // Fixed rows are one line tall whatever their text; the texts are read only when laying
        // out.
        if (!variable) {
            if (out)
                for (int i = 0; i < m_columns.size(); ++i)
                    texts[i] = cellText(m_columns[i]);
            return m_fixedRowHeight;
        }
        double h = 0.0;
        for (int i = 0; i < m_columns.size(); ++i) {
            lines[i] = cellLines(m_columns[i]);
            // Each line left in a cell takes that column's dataLine height: cells of 3 lines at 4
            // mm and 1 line at 5 mm make 12 mm before padding.
            const int left = int(lines[i].lines.size()) - from.value(i, 0);
            h = std::max(h, std::max(0, left) * m_columns[i].dataLine);
        }
        // A whole row is never lower than a fixed row; a continuation can be.
        return std::max(h + 2 * m_padV, from.isEmpty() ? m_fixedRowHeight : 0.0);
    };
    // Places the lines [from[i], to[i]) of each cell of a variable row in a
    // block of height `h` at y.
    auto placeVariable = [&](const QVector<int>& from, const QVector<int>& to, double h) {
        b.gridBlock(y, h);
        if (!out)
            return;
        for (int i = 0; i < m_columns.size(); ++i) {
            const Column& col = m_columns[i];
            const int first = from.value(i, 0);
            const int count = to[i] - first;
            // A cell whose lines all printed on an earlier page gets no item.
            if (count <= 0)
                continue;
            const QRectF rect(col.x + m_padH, y + m_padV, col.width - 2 * m_padH, h - 2 * m_padV);
            b.text(ItemRole::Cell, rect, lines[i].lines.mid(first, count).join(u'\n'), lines[i].font,
                   int(col.def->alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextDontClip, i);
        }
    };

    bool pageEnded = false;
    while (!pageEnded) {
        switch (c.step) {
        case Step::Done:
            pageEnded = true;
            break;
        case Step::NextRow:
            resolveNextRow(c);
            break;
        case Step::StartGroup:
        case Step::PageBreak:
            // A forced break ends the page only after something was placed; on a fresh page the
            // group opens right here.
            if (c.step == Step::PageBreak && placed) {
                pageEnded = true;
                break;
            }
            c.step = Step::StartGroup;
            settle(c);  // opens the group; stops at the next printing block
            break;
        case Step::GroupTotals:
        case Step::FinalGroupTotals:
            if (m_showGroupTotals) {
                // Totals that do not fit leave the step unchanged, so they open the next page.
                if (!fits(m_totalsHeight)) {
                    pageEnded = true;
                    break;
                }
                placeTotals(b, c.groupSums, y, int(ItemRole::GroupTotal));
                y += m_totalsHeight;
                placed = true;
            }
            if (c.step == Step::FinalGroupTotals)
                c.step = Step::GrandTotals;
            else
                c.step = m_settings.options.groupForceNewPage ? Step::PageBreak : Step::StartGroup;
            break;
        case Step::GroupHeader: {
            if (m_showGroupHeader) {
                // Kept with its first row, or the first lines of a row taller
                // than a page.
                double next = m_showRows ? measureRow(c.row, {}) : 0.0;
                // A first row taller than the body of a later page will split anyway, so only one
                // fixed-height row must follow the header.
                if (next > m_bottom - m_bodyTop)
                    next = m_fixedRowHeight;
                if (!fits(m_groupHeader.height + next)) {
                    pageEnded = true;
                    break;
                }
                // The group header band interrupts the grid: the run above it gets its column
                // lines before the band.
                b.closeRun();
                // The header's expression slots read the group's first row, the one the cursor
                // stands on.
                placeBand(b, m_groupHeader, y, pageNumber, positionAt(c.row),
                          int(ItemRole::GroupHeader));
                y += m_groupHeader.height;
                placed = true;
            }
            c.step = Step::RowBody;
            break;
        }
        case Step::RowBody: {
            if (m_showRows && variable) {
                const double h = measureRow(c.row, c.rowLines);
                QVector<int> to(m_columns.size());
                for (int i = 0; i < m_columns.size(); ++i)
                    to[i] = int(lines[i].lines.size());
                if (y + h > m_bottom + kEpsilon) {
                    // A row that a page after this one could hold whole goes
                    // there; a taller one prints as many lines as fit here and
                    // goes on on the next page, below the column titles.
                    if (placed && c.rowLines.isEmpty() && h <= m_bottom - m_bodyTop + kEpsilon) {
                        pageEnded = true;
                        break;
                    }
                    // Room for lines on this page after the block's padding. Each column takes as
                    // many whole lines as fit: 10 mm of room and 4 mm lines give 2, clamped to the
                    // lines the cell has left.
                    const double room = m_bottom - y - 2 * m_padV;
                    double partHeight = 0.0;
                    bool any = false;
                    for (int i = 0; i < m_columns.size(); ++i) {
                        const int first = c.rowLines.value(i, 0);
                        const int fitting = int(std::floor((room + kEpsilon) / m_columns[i].dataLine));
                        to[i] = std::clamp(first + std::max(0, fitting), first, to[i]);
                        any = any || to[i] > first;
                        partHeight = std::max(partHeight, (to[i] - first) * m_columns[i].dataLine);
                    }
                    // Not a single line fits below what is already placed, so the row starts on
                    // the next page.
                    if (!any && placed) {
                        pageEnded = true;
                        break;
                    }
                    if (!any) {
                        // Not even one line fits an empty page: print one anyway
                        // rather than loop for ever.
                        for (int i = 0; i < m_columns.size() && !any; ++i) {
                            const int first = c.rowLines.value(i, 0);
                            if (first < lines[i].lines.size()) {
                                to[i] = first + 1;
                                partHeight = m_columns[i].dataLine;
                                any = true;
                            }
                        }
                    }
                    // The part is as tall as the cell with the most printed lines, plus padding.
                    placeVariable(c.rowLines, to, partHeight + 2 * m_padV);
                    y += partHeight + 2 * m_padV;
                    placed = true;
                    bool done = true;
                    for (int i = 0; i < m_columns.size(); ++i)
                        done = done && to[i] >= lines[i].lines.size();
                    if (!done) {
                        // The row stays current, recording where each cell stopped. It is not
                        // added to the sums until its last lines are placed, so a split row counts
                        // once.
                        c.rowLines = to;
                        pageEnded = true;
                        break;
                    }
                } else {
                    placeVariable(c.rowLines, to, h);
                    y += h;
                    placed = true;
                }
                c.rowLines.clear();
            } else if (m_showRows) {
                const double h = measureRow(c.row, {});
                if (!fits(h)) {
                    pageEnded = true;
                    break;
                }
                b.gridBlock(y, h);
                if (out)
                    for (int i = 0; i < m_columns.size(); ++i) {
                        const Column& col = m_columns[i];
                        const QRectF rect(col.x + m_padH, y + m_padV, col.width - 2 * m_padH,
                                          h - 2 * m_padV);
                        // Given the cell, placeLine shrinks numeric values instead of eliding
                        // them, judged on the row that measureRow positioned.
                        placeLine(b, int(ItemRole::Cell), rect, texts[i], col.dataFont,
                                  int(col.def->alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter,
                                  false, i, &col);
                    }
                y += h;
                placed = true;
            } else {
                // Hidden rows print nothing but are still read for the sums.
                positionAt(c.row);
            }
            // positionAt returns at once when the source already stands on the row; here it makes
            // the sums read c.row whichever branch ran.
            positionAt(c.row);
            addRowToSums(c);
            ++c.row;
            c.step = Step::NextRow;
            break;
        }
        case Step::GrandTotals:
            if (m_showGrandTotals) {
                if (!fits(m_totalsHeight)) {
                    pageEnded = true;
                    break;
                }
                placeTotals(b, c.grandSums, y, int(ItemRole::GrandTotal));
                y += m_totalsHeight;
                placed = true;
            }
            c.step = Step::ClosingNote;
            break;
        case Step::ClosingNote:
            if (m_showClosingNote) {
                if (!fits(m_noteHeight)) {
                    pageEnded = true;
                    break;
                }
                // The note stands apart from the grid, which closes above it.
                b.closeRun();
                // The note is one line, so a longer note is elided.
                placeLine(b, int(ItemRole::ClosingNote),
                          QRectF(m_left, y + m_padV, m_right - m_left, m_noteHeight - 2 * m_padV),
                          m_settings.closingNote, m_noteFont, Qt::AlignLeft | Qt::AlignVCenter, false);
                y += m_noteHeight;
                placed = true;
            }
            c.step = Step::Done;
            break;
        }
    }
    // The page's last run gets its column lines.
    b.closeRun();
    if (out)
        out->endRow = c.row;
    ++c.pageNumber;
    // Settling after the page moves over anything left that prints nothing, so a cursor whose
    // remaining steps print nothing reaches Done now.
    settle(c);
}

} // namespace report
