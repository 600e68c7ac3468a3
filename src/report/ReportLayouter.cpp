#include "report/ReportLayouter.h"

#include "common/Errors.h"
#include "common/FormatSettings.h"
#include "common/NumberPicture.h"
#include "report/Page.h"
#include "report/RowSource.h"

#include <algorithm>

namespace report {

namespace {

constexpr double kMmPerPoint = 25.4 / 72.0;
constexpr double kMmPerScreenPx = 25.4 / 96.0;
constexpr double kEpsilon = 1e-6;
constexpr double kRuleWidth = 0.2;  // mm, the title band's top line and the totals rule

using Step = LayoutCursor::Step;

bool shown(BandVisibility v, bool automatic)
{
    return v == BandVisibility::Shown || (v == BandVisibility::Auto && automatic);
}

} // namespace

// Collects the items of one page (or nothing, when only paginating) and
// draws the vertical grid lines of each run of table rows when it closes.
class ReportLayouter::PageBuilder {
public:
    PageBuilder(const ReportLayouter& l, Page* page) : m_l(l), m_page(page) {}

    bool active() const { return m_page != nullptr; }

    void text(ItemRole role, const QRectF& rect, const QString& text, const QFont& font, int flags,
              int column = -1)
    {
        if (!m_page || text.isEmpty())
            return;
        PageItem item;
        item.kind = PageItem::Kind::Text;
        item.role = role;
        item.rect = rect;
        item.text = text;
        item.font = font;
        item.flags = flags;
        item.column = column;
        m_page->items.push_back(std::move(item));
    }

    void line(ItemRole role, QPointF from, QPointF to, double width, const QColor& color)
    {
        if (!m_page)
            return;
        PageItem item;
        item.kind = PageItem::Kind::Line;
        item.role = role;
        item.rect = QRectF(from, to);
        item.penWidth = width;
        item.color = color;
        m_page->items.push_back(std::move(item));
    }

    // A block of the table (titles, a row, totals) from y to y + height:
    // grows the current run and draws its row line.
    void gridBlock(double y, double height)
    {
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
        if (m_runTop >= 0 && m_l.m_settings.colLines) {
            const auto& cols = m_l.m_columns;
            for (int i = 0; i < cols.size(); ++i)
                colLine(cols[i].x);
            if (!cols.isEmpty())
                colLine(cols.last().x + cols.last().width);
        }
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
    const QStringList fields = rows ? rows->fieldNames() : QStringList();

    // Printable area.
    const PageSetup& p = m_settings.page;
    m_left = p.marginLeft;
    m_right = p.pageWidth() - p.marginRight;
    m_top = p.marginTop;
    m_bottom = p.pageHeight() - p.marginBottom;
    if (p.marginLeft < 0 || p.marginRight < 0 || p.marginTop < 0 || p.marginBottom < 0
        || m_right - m_left < 10.0 || m_bottom - m_top < 10.0)
        throw common::Error(QStringLiteral("Les marges de la page ne laissent pas de place pour "
                                           "imprimer le rapport."));
    m_lineWidth = std::max(0, m_settings.lineWidth) * kMmPerScreenPx;

    // Visible columns, their fields and their widths scaled to the printable width.
    double total = 0.0;
    for (const ReportColumn& def : m_columnSpecs) {
        if (!def.visible)
            continue;
        Column c;
        c.def = &def;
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
        total += std::max(0, def.width);
        m_columns.push_back(c);
    }
    const double printable = m_right - m_left;
    double x = m_left;
    for (Column& c : m_columns) {
        c.width = total > 0 ? printable * std::max(0, c.def->width) / total
                            : printable / m_columns.size();
        c.x = x;
        x += c.width;
    }

    // Expressions, checked before anything is printed.
    m_grouping = !m_settings.groupExpression.trimmed().isEmpty();
    if (m_grouping)
        m_group = Expression::compile(m_settings.groupExpression, fields);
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
    m_showTitle = shown(bands.pageTitle.visible, !m_settings.title.isEmpty());
    m_showTitles = bands.gridTitles.visible != BandVisibility::Hidden && !m_columns.isEmpty();
    m_showRows = bands.gridColumns.visible != BandVisibility::Hidden && !m_columns.isEmpty();
    m_showGroupHeader = m_grouping && shown(bands.groupHeader.visible, true);
    // Totals print only the visible total columns: no such column, no band.
    m_showGroupTotals = m_grouping && anyTotal && shown(bands.groupTotals.visible, true);
    m_showGrandTotals = anyTotal && shown(bands.gridTotals.visible, true);
    m_showClosingNote = !m_settings.closingNote.trimmed().isEmpty();
    m_noteFont = printFont(bands.pageHeader.font);
    m_noteHeight = m_measure.lineHeight(m_noteFont) + 2 * m_padV;

    // Heights of the table's blocks.
    m_titlesHeight = 0.0;
    m_fixedRowHeight = 0.0;
    m_totalsHeight = 0.0;
    for (const Column& c : m_columns) {
        const QFont titleFont = c.titleFont;
        const double inner = std::max(0.1, c.width - 2 * m_padH);
        m_titleTexts.push_back(c.def->title);
        m_titlesHeight = std::max(m_titlesHeight,
                                  m_measure.wrappedHeight(titleFont, c.def->title, inner));
        m_fixedRowHeight = std::max(m_fixedRowHeight, m_measure.lineHeight(c.dataFont));
        m_totalsHeight = std::max(m_totalsHeight, m_measure.lineHeight(titleFont));
    }
    m_titlesHeight += 2 * m_padV;
    m_fixedRowHeight += 2 * m_padV;
    m_totalsHeight += 2 * m_padV;
}

void ReportLayouter::prepareBand(Band& band, const BandSettings& settings) const
{
    band.settings = &settings;
    band.font = printFont(settings.font);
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
    return m_rows ? m_rows->rowCount() : 0;
}

bool ReportLayouter::positionAt(qint64 row) const
{
    if (!m_rows)
        return false;
    if (m_at == row)
        return true;
    bool ok = (m_at >= 0 && row == m_at + 1) ? m_rows->next() : m_rows->seek(row);
    m_at = ok ? row : -2;
    return ok;
}

LayoutCursor ReportLayouter::start() const
{
    LayoutCursor c;
    const int n = int(m_columns.size());
    c.groupSums = QVector<double>(n, 0.0);
    c.grandSums = QVector<double>(n, 0.0);
    if (!hasPages())
        c.step = Step::Done;
    return c;
}

bool ReportLayouter::hasPages() const
{
    return m_settings.options.printIfEmpty || positionAt(0);
}

void ReportLayouter::resolveNextRow(LayoutCursor& c) const
{
    if (!positionAt(c.row)) {
        c.step = (m_grouping && c.hasGroup) ? Step::FinalGroupTotals : Step::GrandTotals;
        return;
    }
    if (!m_grouping) {
        c.step = Step::RowBody;
        return;
    }
    const QVariant key = m_group.evaluate(*m_rows);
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
        case Step::PageBreak:
            c.step = Step::StartGroup;
            continue;
        case Step::StartGroup:
            c.hasGroup = true;
            c.groupKey = c.pendingKey;
            c.groupFirstRow = c.row;
            c.groupSums.fill(0.0);
            c.step = Step::GroupHeader;
            continue;
        default:
            break;
        }
        if (stepVisible(c))
            return;
        switch (c.step) {
        case Step::GroupTotals:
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

void ReportLayouter::addRowToSums(LayoutCursor& c) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].total) {
            const double v = m_rows->value(m_columns[i].field).toDouble();
            c.groupSums[i] += v;
            c.grandSums[i] += v;
        }
}

QString ReportLayouter::cellText(const Column& column) const
{
    const ValueFormat& format = column.def->format;
    if (!format.isEmpty()) {
        const QVariant v = m_rows->value(column.field);
        if (format.appliesTo(v))
            return format.format(v, QString());
    }
    return m_rows->displayText(column.field);
}

// The row whose values the page's expression captions show: the first row
// of the group in force at the top of the page.
qint64 ReportLayouter::pageRow(const LayoutCursor& c) const
{
    switch (c.step) {
    case Step::StartGroup:
    case Step::GroupHeader:
        return c.row;
    case Step::RowBody:
        return m_grouping && c.hasGroup ? c.groupFirstRow : c.row;
    default:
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
        return t.caption + QString::number(pageNumber);
    case SystemData::Date:
        return t.caption + m_dateText;
    case SystemData::ReportTitle:
        return t.caption + m_settings.title;
    case SystemData::Expression:
        if (!rowAvailable || slot.expression.isNull())
            return {};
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
    const double indent = std::max(0, s.indent) * kMmPerPoint;
    const QRectF full(m_left, y, m_right - m_left, band.height);
    const QRectF inset = full.adjusted(indent, 0, -indent, 0);
    const auto r = ItemRole(role);
    if (s.border == BandBorder::TopLine)
        b.line(ItemRole::Border, {m_left, y}, {m_right, y}, kRuleWidth, Qt::black);
    b.text(r, inset, slotText(band.left, pageNumber, rowAvailable), band.font,
           Qt::AlignLeft | Qt::AlignVCenter);
    b.text(r, full, slotText(band.center, pageNumber, rowAvailable), band.font,
           Qt::AlignHCenter | Qt::AlignVCenter);
    b.text(r, inset, slotText(band.right, pageNumber, rowAvailable), band.font,
           Qt::AlignRight | Qt::AlignVCenter);
}

void ReportLayouter::placeTotals(PageBuilder& b, const QVector<double>& sums, double y, int role) const
{
    b.gridBlock(y, m_totalsHeight);
    if (!b.active())
        return;
    b.line(ItemRole::Border, {m_left, y}, {m_right, y}, kRuleWidth, Qt::black);
    for (int i = 0; i < m_columns.size(); ++i) {
        const Column& c = m_columns[i];
        if (!c.total)
            continue;
        const QRectF rect(c.x + m_padH, y + m_padV, c.width - 2 * m_padH, m_totalsHeight - 2 * m_padV);
        const Qt::Alignment h = c.def->alignment & Qt::AlignHorizontal_Mask;
        b.text(ItemRole(role), rect, common::formatPicture(sums[i], c.def->totalMask),
               c.titleFont, int(h ? h : Qt::AlignRight) | Qt::AlignVCenter, i);
    }
}

void ReportLayouter::layoutPage(LayoutCursor& c, Page* out) const
{
    PageBuilder b(*this, out);
    const int pageNumber = c.pageNumber;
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
    const bool rowAvailable = captionRow >= 0 && positionAt(captionRow);
    if (m_showHeader && (pageNumber > 1 || m_settings.options.firstPageHeader)) {
        placeBand(b, m_header, y, pageNumber, rowAvailable, int(ItemRole::PageHeader));
        y += m_header.height;
    }
    if (m_showTitle && (pageNumber == 1 || m_settings.options.allPagesTitle)) {
        placeBand(b, m_title, y, pageNumber, rowAvailable, int(ItemRole::PageTitle));
        y += m_title.height;
    }
    if (m_showTitles) {
        b.gridBlock(y, m_titlesHeight);
        if (out)
            for (int i = 0; i < m_columns.size(); ++i) {
                const Column& col = m_columns[i];
                const QRectF rect(col.x + m_padH, y + m_padV, col.width - 2 * m_padH,
                                  m_titlesHeight - 2 * m_padV);
                b.text(ItemRole::ColumnTitle, rect, m_titleTexts[i], col.titleFont,
                       int(col.def->alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter
                           | Qt::TextWordWrap,
                       i);
            }
        y += m_titlesHeight;
    }

    const bool variable = m_settings.rowHeight == RowHeightMode::Variable;
    const int cellFlags = variable ? int(Qt::AlignTop | Qt::TextWordWrap) : int(Qt::AlignVCenter);
    bool placed = false;  // a block of the body is on the page
    QVector<QString> texts(m_columns.size());
    auto fits = [&](double h) { return !placed || y + h <= m_bottom + kEpsilon; };
    // Height of row `row` (its texts left in `texts` when laying out).
    auto measureRow = [&](qint64 row) {
        positionAt(row);
        if (!variable && !out)
            return m_fixedRowHeight;
        double h = m_fixedRowHeight;
        for (int i = 0; i < m_columns.size(); ++i) {
            texts[i] = cellText(m_columns[i]);
            if (variable) {
                const Column& col = m_columns[i];
                h = std::max(h, m_measure.wrappedHeight(col.dataFont, texts[i],
                                                        std::max(0.1, col.width - 2 * m_padH))
                                    + 2 * m_padV);
            }
        }
        return h;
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
                // Kept with its first row.
                const double next = m_showRows ? measureRow(c.row) : 0.0;
                if (!fits(m_groupHeader.height + next)) {
                    pageEnded = true;
                    break;
                }
                b.closeRun();
                placeBand(b, m_groupHeader, y, pageNumber, positionAt(c.row),
                          int(ItemRole::GroupHeader));
                y += m_groupHeader.height;
                placed = true;
            }
            c.step = Step::RowBody;
            break;
        }
        case Step::RowBody: {
            if (m_showRows) {
                const double h = measureRow(c.row);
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
                        b.text(ItemRole::Cell, rect, texts[i], col.dataFont,
                               int(col.def->alignment & Qt::AlignHorizontal_Mask) | cellFlags, i);
                    }
                y += h;
                placed = true;
            } else {
                positionAt(c.row);
            }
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
                b.closeRun();
                b.text(ItemRole::ClosingNote,
                       QRectF(m_left, y + m_padV, m_right - m_left, m_noteHeight - 2 * m_padV),
                       m_settings.closingNote, m_noteFont, Qt::AlignLeft | Qt::AlignVCenter);
                y += m_noteHeight;
                placed = true;
            }
            c.step = Step::Done;
            break;
        }
    }
    b.closeRun();
    if (out)
        out->endRow = c.row;
    ++c.pageNumber;
    settle(c);
}

} // namespace report
