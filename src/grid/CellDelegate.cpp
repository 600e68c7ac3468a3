/*
 * Draws and measures the cells of a DataGrid. initStyleOption() chooses wrapping per column, then
 * fitText() shapes the text to the style's text room: plain text is elided, and a figure is shrunk
 * or replaced by hashes. paint() and shownText() both run that same pair, so what shownText()
 * reports is what gets drawn. cellHeight() keeps per-cell measures in m_measures until
 * forgetMeasures() clears them. paint() also hands a prefilled CellPaint to the grid's hook, draws
 * a centred check box and the grid lines, and editorEvent() toggles that box.
 */
#include "grid/CellDelegate.h"
#include "grid/DataGrid.h"
#include "grid/GridColumn.h"

#include "common/ErrorHandler.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace grid {

CellDelegate::CellDelegate(DataGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

void CellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // col can be null; a cell with no GridColumn wraps unless its value is a figure.
    const GridColumn* col = m_grid->column(index.column());
    // A figure is never wrapped: its digits stay on one line.
    if ((col && !col->wordWrap()) || isFigure(index))
        option->features &= ~QStyleOptionViewItem::WrapText;
    else
        option->features |= QStyleOptionViewItem::WrapText;
}

bool CellDelegate::isFigure(const QModelIndex& index)
{
    // Only the type of the EditRole value decides, never the displayed string; every other type,
    // strings included, counts as text.
    switch (index.data(Qt::EditRole).typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
    case QMetaType::ULongLong: case QMetaType::Double: case QMetaType::Float:
    case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::QDate: case QMetaType::QDateTime: case QMetaType::QTime:
        return true;
    default:
        return false;
    }
}

void CellDelegate::fitText(QStyleOptionViewItem& opt, const QModelIndex& index) const
{
    if (!opt.features.testFlag(QStyleOptionViewItem::HasDisplay) || opt.text.isEmpty())
        return;
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // The room the style gives the text: its text rectangle less the margin
    // it keeps on each side.
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    // room can be zero or negative in a very narrow cell. The elide call clamps it to 0, and for a
    // figure every trial size then fails, so it ends as a single "#".
    const qreal room = textRect.width() - 2 * margin;
    const bool figure = isFigure(index);
    if (!figure) {
        // Text keeps its beginning, whatever its alignment; a wrapped cell
        // is left to the style, which wraps it.
        opt.textElideMode = Qt::ElideRight;
        // A text holding a line break is left whole as well, since eliding works on one line.
        if (!opt.features.testFlag(QStyleOptionViewItem::WrapText) && !opt.text.contains(u'\n'))
            opt.text = QFontMetricsF(opt.font).elidedText(opt.text, Qt::ElideRight, std::max<qreal>(0, room));
        return;
    }
    opt.textElideMode = Qt::ElideNone;
    if (QFontMetricsF(opt.font).horizontalAdvance(opt.text) <= room)
        return;
    QFont smaller = opt.font;
    // The font is shrunk in the unit it was set in: points in 0.5 pt steps, never below 60 % of
    // the start size. Example: 10 pt tries 9.5, 9.0 … 6.0, and the 1e-9 keeps 6.0 in despite
    // rounding in size * 0.6. The first size that fits is used.
    if (opt.font.pointSizeF() > 0) {
        const qreal size = opt.font.pointSizeF();
        for (qreal trial = size - 0.5; trial >= size * 0.6 - 1e-9; trial -= 0.5) {
            smaller.setPointSizeF(trial);
            if (QFontMetricsF(smaller).horizontalAdvance(opt.text) <= room) {
                opt.font = smaller;
                return;
            }
        }
    } else if (opt.font.pixelSize() > 0) {
        const int size = opt.font.pixelSize();
        // Pixel fonts step by 1 px and never reach 0. Example: 12 px tries 11 down to 8, because 7
        // is below 7.2.
        for (int trial = size - 1; trial >= size * 0.6 - 1e-9 && trial > 0; --trial) {
            smaller.setPixelSize(trial);
            if (QFontMetricsF(smaller).horizontalAdvance(opt.text) <= room) {
                opt.font = smaller;
                return;
            }
        }
    }
    // No smaller size fits. The figure becomes as many "#" (up to three) as the room holds in the
    // unshrunk font, and at least one even when none fits.
    QString hashes = QStringLiteral("###");
    const QFontMetricsF fm(opt.font);
    while (hashes.size() > 1 && fm.horizontalAdvance(hashes) > room)
        hashes.chop(1);
    opt.text = hashes;
}

// Works on a copy, so the caller's option is untouched.
CellDelegate::CellText CellDelegate::shownText(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    fitText(opt, index);
    return {opt.text, opt.font};
}

QSize CellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return QStyledItemDelegate::sizeHint(option, index);
}

namespace {

// Entries kept before the measures start afresh: a screenful of rows of
// many columns, many times over.
constexpr int MaxMeasures = 200000;

} // namespace

void CellDelegate::forgetMeasures() const
{
    m_measures.clear();
}

int CellDelegate::cellHeight(const QStyleOptionViewItem& option, const QModelIndex& index, int width) const
{
    // The cache is emptied all at once past MaxMeasures entries instead of evicting single cells;
    // measures are rebuilt as cells are asked for again.
    if (m_measures.size() > MaxMeasures)
        m_measures.clear();
    // The row goes in the high 32 bits and the column in the low bits. The quint32 casts keep a
    // negative index from sign-extending into the other half.
    const quint64 key = (quint64(quint32(index.row())) << 32) | quint32(index.column());
    // A missing key gives a default Measure (width -1), so a new cell is measured unless width
    // itself is -1.
    Measure m = m_measures.value(key);
    if (m.width == width)
        return m.height;

    QStyleOptionViewItem opt = option;
    opt.rect.setWidth(width);
    if (m.naturalWidth < 0) {
        // A size hint from the model stops any measuring. naturalWidth 0 makes every width count
        // as fitting, so the height is always that hint's.
        const QVariant fixed = index.data(Qt::SizeHintRole);
        if (fixed.isValid()) {
            m.naturalWidth = 0;
            m.naturalHeight = fixed.toSize().height();
        } else {
            QStyleOptionViewItem one = opt;
            initStyleOption(&one, index);
            one.features &= ~QStyleOptionViewItem::WrapText;
            const QWidget* widget = one.widget;
            QStyle* style = widget ? widget->style() : QApplication::style();
            const QSize natural = style->sizeFromContents(QStyle::CT_ItemViewItem, &one, QSize(), widget);
            // A wrapped line breaks before its last word when that word's
            // ink (right bearing) passes the width, although its advance
            // fits: the unwrapped size answers only with that much room to
            // spare.
            const int overhang = std::max(0, -QFontMetrics(one.font).minRightBearing());
            // The extra 1 is a pixel of slack. Example: natural width 80 and overhang 2 give 83,
            // so the text counts as one line only from a width of 83.
            m.naturalWidth = natural.width() + overhang + 1;
            m.naturalHeight = natural.height();
        }
    }
    const GridColumn* col = m_grid->column(index.column());
    const bool wraps = !col || col->wordWrap();
    m.width = width;
    // A column that does not wrap, or a width the one-line text fits in, reuses the natural
    // height. Only a narrower wrapping column calls sizeHint() at that width, and the result is
    // cached with the width so the same width hits next time.
    m.height = (!wraps || m.naturalWidth <= width) ? m.naturalHeight : sizeHint(opt, index).height();
    m_measures.insert(key, m);
    return m.height;
}

QWidget* CellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    // Held in a QPointer, so openEditor() turns null once the view deletes the editor.
    m_editor = QStyledItemDelegate::createEditor(parent, option, index);
    return m_editor;
}

void CellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    fitText(opt, index);

    // The cell is prefilled with the grid's own colours, so the hook only changes what it wants.
    CellPaint cell;
    cell.row = index.row();
    cell.column = index.column();
    cell.gridColumn = m_grid->column(index.column());
    cell.selected = opt.state.testFlag(QStyle::State_Selected);
    const QPalette& pal = opt.palette;
    if (cell.selected) {
        cell.background = pal.color(QPalette::Highlight);
        cell.text = pal.color(QPalette::HighlightedText);
    } else {
        // Stripes fall on odd rows: row 1 is striped, row 0 is not.
        const bool stripe = m_grid->options().testFlag(GridOption::RowStripes) && (cell.row % 2 == 1);
        cell.background = stripe ? m_grid->stripeColor() : pal.color(QPalette::Base);
        cell.text = pal.color(QPalette::Text);
    }
    if (const auto& hook = m_grid->cellPaintHandler()) {
        // A failing hook is reported once and then left out, so that a broken
        // hook cannot raise one message per painted cell.
        try {
            hook(cell);
        } catch (...) {
            m_grid->dropCellPaintHandler();
            common::handleCurrentException();
        }
    }

    // Selection and focus are cleared so the style paints neither its highlight nor a focus frame.
    // The chosen text colour is set for both text roles, so either role gives the same result.
    opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    opt.backgroundBrush = cell.background;
    opt.palette.setColor(QPalette::Text, cell.text);
    opt.palette.setColor(QPalette::HighlightedText, cell.text);
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // The style would put a check box at the left of the cell: the cell is
    // drawn without it and the box is drawn centred.
    const bool centredBox = isCheckBoxCell(index) && opt.features.testFlag(QStyleOptionViewItem::HasCheckIndicator);
    QRect box;
    if (centredBox) {
        // The box is centred in the whole cell rect, independent of where the text lies.
        box = checkBoxRect(opt, index);
        opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    }
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    if (centredBox) {
        QStyleOptionViewItem check = opt;
        check.rect = box;
        check.state &= ~QStyle::State_HasFocus;
        // The state bits are rebuilt from checkState, so the primitive shows the model's value and
        // not the leftover state of the cell option.
        check.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange);
        switch (opt.checkState) {
        case Qt::Checked: check.state |= QStyle::State_On; break;
        case Qt::PartiallyChecked: check.state |= QStyle::State_NoChange; break;
        case Qt::Unchecked: check.state |= QStyle::State_Off; break;
        }
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);
    }

    const GridOptions o = m_grid->options();
    if (o & (GridOption::ColumnLines | GridOption::RowLines)) {
        painter->save();
        // Width 0 is a cosmetic pen: one device pixel whatever the painter's transform.
        painter->setPen(QPen(m_grid->lineColor(), 0));
        // The untouched cell rect is used. Each cell draws only its right and bottom edges, and
        // its neighbours supply the rest.
        const QRect r = option.rect;
        if (o.testFlag(GridOption::ColumnLines))
            painter->drawLine(r.topRight(), r.bottomRight());
        if (o.testFlag(GridOption::RowLines))
            painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->restore();
    }
}

bool CellDelegate::isCheckBoxCell(const QModelIndex& index) const
{
    const GridColumn* col = m_grid->column(index.column());
    return col && col->checkBox();
}

QRect CellDelegate::checkBoxRect(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const QSize size = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, widget).size();
    return QStyle::alignedRect(opt.direction, Qt::AlignCenter, size, option.rect);
}

bool CellDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                               const QModelIndex& index)
{
    // Only check-box cells get the handling below; every other cell keeps the base behaviour.
    if (!isCheckBoxCell(index))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const Qt::ItemFlags flags = model->flags(index);
    // A cell the model does not let be checked, or a disabled one, consumes no event and changes
    // nothing.
    if (!flags.testFlag(Qt::ItemIsUserCheckable) || !flags.testFlag(Qt::ItemIsEnabled))
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A click outside the centred box, or with another button, is left to the view, for
        // example to select the cell.
        if (mouse->button() != Qt::LeftButton || !checkBoxRect(option, index).contains(mouse->position().toPoint()))
            return false;
        // The press and a double-click are taken so that only the release toggles.
        if (event->type() != QEvent::MouseButtonRelease)
            return true;
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Select)
            return false;
        break;
    }
    default:
        return false;
    }
    // Anything other than Checked becomes Checked, so a partly checked box turns checked on its
    // first toggle.
    const auto state = Qt::CheckState(index.data(Qt::CheckStateRole).toInt());
    return model->setData(index, state == Qt::Checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

} // namespace grid
