// The report walked once in print order without pages, for the exports that
// hold rows and totals instead of painted pages (spreadsheets).
#include "report/ReportLayouter.h"

#include "report/ReportVisitor.h"
#include "report/RowSource.h"
#include "report/VariantKinds.h"

namespace report {

using Step = LayoutCursor::Step;

// Joins the trimmed, non-empty slot texts with two spaces. When the group header shows, all of its
// slots are used. Otherwise, when each group forces a new page and the title band shows, only the
// title band's Expression slots are used. In any other case the result is empty.
QString ReportLayouter::groupHeading() const
{
    QStringList texts;
    auto collect = [&](const Band& band, bool expressionsOnly) {
        for (const Slot* slot : {&band.left, &band.center, &band.right}) {
            if (!slot->text || (expressionsOnly && slot->text->data != SystemData::Expression))
                continue;
            const QString text = slotText(*slot, 1, true).trimmed();
            if (!text.isEmpty())
                texts << text;
        }
    };
    if (m_showGroupHeader)
        collect(m_groupHeader, false);
    else if (m_settings.options.groupForceNewPage && m_showTitle)
        collect(m_title, true);   // each group's pages show its value in the title band
    return texts.join(QStringLiteral("  "));
}

bool ReportLayouter::walk(ReportVisitor& visitor) const
{
    ReportHead head;
    if (m_showTitle) {
        head.title = m_settings.title;
        // An Expression caption is a value over a row's fields, and no row is current yet, so only
        // a fixed caption goes into the head.
        if (m_title.right.text && m_title.right.text->data != SystemData::Expression)
            head.caption = slotText(m_title.right, 1, false);
    }
    if (m_showHeader)
        for (const Slot* slot : {&m_header.left, &m_header.center, &m_header.right})
            if (slot->text && slot->text->data == SystemData::Date)
                head.date = slotText(*slot, 1, false);
    for (const Column& c : m_columns)
        head.columns << c.def;
    head.rowCount = rowCountHint();
    visitor.begin(head);

    // From start() to Done, each case performs one cursor step and sets the next one; the function
    // returns true at Done and false when the visitor stops it.
    LayoutCursor c = start();
    // One cell per printed column is allocated once and then overwritten for each row.
    QVector<ReportCell> cells(m_columns.size());
    for (;;) {
        switch (c.step) {
        case Step::Done:
            return true;
        case Step::NextRow:
            resolveNextRow(c);
            break;
        // Both steps only open the next group, because the walk has no pages to break.
        case Step::PageBreak:
        case Step::StartGroup:
            openGroup(c);
            break;
        case Step::GroupHeader:
            // The heading is sent only when the group's first row can be reached; the step moves
            // on to the row body either way.
            if (positionAt(c.row)) {
                loadCaptions(c.row);   // the title band's texts of this group's row
                const QString heading = groupHeading();
                if (!heading.isEmpty())
                    visitor.groupHeader(heading);
            }
            c.step = Step::RowBody;
            break;
        case Step::RowBody:
            positionAt(c.row);
            if (m_showRows) {
                for (int i = 0; i < m_columns.size(); ++i) {
                    cells[i].value = m_rows->value(m_columns[i].field);
                    // Numbers, dates and times get an empty text, so the visitor formats them from
                    // the value.
                    cells[i].text = report::isFigure(cells[i].value) ? QString() : cellText(m_columns[i]);
                }
            }
            // Sums are added even when rows are not shown, so the totals still hold. The cursor
            // also moves on before the visitor is called.
            addRowToSums(c);
            ++c.row;
            c.step = Step::NextRow;
            if (m_showRows && !visitor.row(cells))
                return false;
            break;
        case Step::GroupTotals:
        case Step::FinalGroupTotals:
            if (m_showGroupTotals)
                visitor.totals(false, c.groupSums);
            // Only the last group's totals lead on to the grand totals; any other group's totals
            // lead to the next group.
            c.step = c.step == Step::FinalGroupTotals ? Step::GrandTotals : Step::StartGroup;
            break;
        case Step::GrandTotals:
            if (m_showGrandTotals)
                visitor.totals(true, c.grandSums);
            c.step = Step::ClosingNote;
            break;
        case Step::ClosingNote:
            if (m_showClosingNote)
                visitor.closingNote(m_settings.closingNote);
            c.step = Step::Done;
            break;
        }
    }
}

} // namespace report
