/*
 * The preview's search bar: a field, a count label and three buttons, wired to a ReportSearch that
 * the bar owns as a child object. Each edit of the field restarts the search from the page the
 * preview shows, which the shownPage callback reports. Signals of the ReportSearch refresh the
 * count and are passed on as hitChosen and highlightsChanged, which the preview turns into
 * highlights. An event filter on the field turns Entrée, Maj+Entrée and Échap into next, previous
 * and close. Work started by the user runs inside common::runGuarded.
 */
#include "report/PreviewSearch.h"

#include "common/ErrorHandler.h"
#include "report/ReportSearch.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include <climits>

namespace report {

namespace {

// Auto-raised buttons stay flat until the pointer is over them.
QToolButton* barButton(QWidget* parent, const QString& text, const QString& tip, const QString& objectName)
{
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(tip);
    b->setObjectName(objectName);
    b->setAutoRaise(true);
    return b;
}

} // namespace

PreviewSearch::PreviewSearch(ReportEngine& engine, std::function<int()> shownPage, QWidget* parent)
    : QWidget(parent), m_search(new ReportSearch(engine, this)), m_shownPage(std::move(shownPage))
{
    setObjectName(QStringLiteral("PreviewSearch"));
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("SearchField"));
    m_field->setPlaceholderText(QStringLiteral("Rechercher…"));
    m_field->setToolTip(QStringLiteral("Texte à chercher dans toutes les pages, sans tenir compte des majuscules "
                                       "ni des accents. Entrée : résultat suivant ; Maj+Entrée : résultat "
                                       "précédent ; Échap : fermer la recherche."));
    m_field->setClearButtonEnabled(true);
    m_field->setMinimumWidth(240);
    // The filter is what lets eventFilter see the field's Entrée and Échap before the field or the
    // dialog acts on them.
    m_field->installEventFilter(this);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("SearchCount"));
    // Sized for a wide count so the buttons beside it do not move as the count grows.
    m_count->setMinimumWidth(m_count->fontMetrics().horizontalAdvance(QStringLiteral("0000 / 0000…")));
    auto* previous = barButton(this, QStringLiteral("▲"), QStringLiteral("Résultat précédent (Maj+Entrée)"),
                               QStringLiteral("BtnSearchPrevious"));
    auto* next = barButton(this, QStringLiteral("▼"), QStringLiteral("Résultat suivant (Entrée)"),
                           QStringLiteral("BtnSearchNext"));
    auto* close = barButton(this, QStringLiteral("✕"), QStringLiteral("Fermer la recherche (Échap)"),
                            QStringLiteral("BtnSearchClose"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (QWidget* w : std::initializer_list<QWidget*>{m_field, m_count, previous, next, close})
        row->addWidget(w);
    row->addStretch(1);

    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Each change of the text starts a new search; `text` is captured by reference and is only
        // used during this call.
        common::runGuarded([this, &text] { m_search->start(text, m_shownPage()); });
    });
    connect(previous, &QToolButton::clicked, this, [this] { common::runGuarded([this] { previousHit(); }); });
    connect(next, &QToolButton::clicked, this, [this] { common::runGuarded([this] { nextHit(); }); });
    connect(close, &QToolButton::clicked, this, [this] { common::runGuarded([this] { closeSearch(); }); });

    // After a range of pages has been searched, the count and the highlights of those pages are
    // refreshed.
    connect(m_search, &ReportSearch::pagesSearched, this, [this](int from, int to) {
        updateCount();
        emit highlightsChanged(from, to);
    });
    // Completion changes only the count, for instance by dropping the trailing "…".
    connect(m_search, &ReportSearch::finished, this, &PreviewSearch::updateCount);
    connect(m_search, &ReportSearch::currentChanged, this, [this](int index) {
        updateCount();
        // A negative index means there is no current hit: only the count changes.
        if (index < 0)
            return;
        const SearchHit hit = m_search->hits().at(index);
        emit hitChosen(hit.page, hit.item);
        // The hit's page is re-marked as [page, page + 1), so its current hit is drawn more
        // strongly.
        emit highlightsChanged(hit.page, hit.page + 1);
    });
    updateCount();
}

PreviewSearch::~PreviewSearch() = default;

QIcon PreviewSearch::icon()
{
    QIcon icon;
    // A 32 px pixmap with ratio 2 is drawn in the same 16 px coordinates as the 1× one, so both
    // share one drawing.
    for (const int ratio : {1, 2}) {
        QPixmap glass(16 * ratio, 16 * ratio);
        glass.setDevicePixelRatio(ratio);
        glass.fill(Qt::transparent);
        QPainter painter(&glass);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.6));
        painter.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
        painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 2.4, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(10.0, 10.0), QPointF(14.0, 14.0));
        // The painter is ended before the pixmap is copied into the icon.
        painter.end();
        icon.addPixmap(glass);
    }
    return icon;
}

void PreviewSearch::openSearch()
{
    show();
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
    // Only the cleared state is neither running nor complete; a search that is running or finished
    // keeps its results.
    if (!m_search->isRunning() && !m_search->isComplete())
        m_search->start(m_field->text(), m_shownPage());  // closed before: searched again
}

void PreviewSearch::closeSearch()
{
    m_search->clear();
    hide();
    // Focus goes back to the preview so its own keys work again.
    if (parentWidget())
        parentWidget()->setFocus(Qt::OtherFocusReason);
}

void PreviewSearch::nextHit()
{
    m_search->next(m_shownPage());
}

void PreviewSearch::previousHit()
{
    m_search->previous(m_shownPage());
}

QString PreviewSearch::countText() const
{
    const ReportSearch& s = *m_search;
    const int found = int(s.hits().size());
    // Nothing is shown while no search has been started or after one has been cleared.
    if (!s.isRunning() && !s.isComplete())
        return QString();
    if (s.isComplete() && found == 0)
        return QStringLiteral("Aucun résultat");
    // Example: current index 2 of 17 hits found while still searching gives "3 / 17…"; with no
    // current hit (-1) it gives "0 / 17".
    return QStringLiteral("%1 / %2%3").arg(s.current() + 1).arg(found).arg(s.isRunning() ? QStringLiteral("…")
                                                                                          : QString());
}

void PreviewSearch::updateCount()
{
    m_count->setText(countText());
}

QVector<int> PreviewSearch::highlightedItems(int page, int* currentItem) const
{
    // hitsOnPage returns a half-open range of indexes into hits(), so a page's hits sit next to
    // each other there.
    const auto [first, end] = m_search->hitsOnPage(page);
    QVector<int> items;
    items.reserve(end - first);
    // Reset first, so callers get -1 when the current hit is not on this page.
    if (currentItem)
        *currentItem = -1;
    for (int i = first; i < end; ++i) {
        items << m_search->hits()[i].item;
        if (currentItem && i == m_search->current())
            *currentItem = m_search->hits()[i].item;
    }
    return items;
}

// Entrée, Maj+Entrée and Échap belong to the field: the preview, a dialog,
// would otherwise take Échap for its own closing.
bool PreviewSearch::eventFilter(QObject* watched, QEvent* event)
{
    // ShortcutOverride arrives before KeyPress; accepting it keeps window shortcuts, such as the
    // dialog's Échap, from taking the key, so it comes back as a KeyPress.
    if (watched == m_field && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter || key->key() == Qt::Key_Escape) {
            if (event->type() == QEvent::ShortcutOverride) {
                event->accept();  // no shortcut of the window takes these keys
                return true;
            }
            common::runGuarded([&] {
                if (key->key() == Qt::Key_Escape)
                    closeSearch();
                else if (key->modifiers() & Qt::ShiftModifier)
                    previousHit();
                else
                    nextHit();
            });
            // The key is consumed, so the field does not handle it as well.
            return true;
        }
    }
    // Every other key and event goes through the normal handling.
    return QWidget::eventFilter(watched, event);
}

} // namespace report
