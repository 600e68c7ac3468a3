#include "report/ReportSearch.h"

#include "common/ErrorHandler.h"
#include "report/Page.h"
#include "report/PageModel.h"
#include "report/ReportEngine.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace report {

namespace {

// A slice of the event loop spent searching, at most; about what counting
// the pages takes, so that the window answers between two slices.
constexpr qint64 kSliceNs = 15'000'000;

bool before(const SearchHit& a, const SearchHit& b)
{
    return a.page != b.page ? a.page < b.page : a.item < b.item;
}

} // namespace

ReportSearch::ReportSearch(ReportEngine& engine, QObject* parent)
    : QObject(parent), m_engine(engine), m_scratch(std::make_unique<Page>())
{
    m_timer = new QTimer(this);
    m_timer->setInterval(0);
    connect(m_timer, &QTimer::timeout, this, [this] {
        common::runGuarded([this] {
            try {
                searchSome(kSliceNs);
            } catch (...) {
                // A report that fails while laid out fails once, not at
                // every slice.
                m_timer->stop();
                throw;
            }
        });
    });
}

ReportSearch::~ReportSearch() = default;

void ReportSearch::start(const QString& text, int fromPage)
{
    m_timer->stop();
    const int hadHitsUpTo = m_hits.isEmpty() ? 0 : m_hits.last().page + 1;
    TextMatcher matcher(text);
    // A text that holds the former one (a letter typed more) is found only
    // where the former was: of the pages searched so far, only those with
    // hits are searched again.
    m_recheck.clear();
    m_recheckAt = 0;
    int resumeFrom = 0;
    if (!m_matcher.isEmpty() && !matcher.isEmpty() && matcher.key().contains(m_matcher.key())) {
        resumeFrom = m_searched;
        for (const SearchHit& hit : std::as_const(m_hits))
            if (m_recheck.isEmpty() || m_recheck.last() != hit.page)
                m_recheck << hit.page;
    }
    m_text = text;
    m_matcher = std::move(matcher);
    m_hits.clear();
    m_resumeFrom = resumeFrom;
    m_searched = m_recheck.isEmpty() ? resumeFrom : m_recheck.first();
    m_complete = false;
    m_pending = Pending::None;
    setCurrent(-1);
    if (hadHitsUpTo > 0)
        emit pagesSearched(0, hadHitsUpTo);
    if (m_matcher.isEmpty())
        return;
    // The first hit on the page shown or after it becomes current.
    m_pending = Pending::Next;
    m_anchor = SearchHit{std::max(0, fromPage), -1};
    m_timer->start();
}

bool ReportSearch::isRunning() const
{
    return !m_matcher.isEmpty() && !m_complete;
}

std::pair<int, int> ReportSearch::hitsOnPage(int page) const
{
    const auto first = std::lower_bound(m_hits.cbegin(), m_hits.cend(), SearchHit{page, INT_MIN}, before);
    const auto end = std::lower_bound(first, m_hits.cend(), SearchHit{page + 1, INT_MIN}, before);
    return {int(first - m_hits.cbegin()), int(end - m_hits.cbegin())};
}

bool ReportSearch::searchSome(qint64 budgetNs)
{
    if (!isRunning()) {
        m_timer->stop();
        return true;
    }
    PageModel& pages = m_engine.pages();
    if (pages.id() != m_fingerprintsOf) {
        m_fingerprints.clear();
        m_fingerprintsOf = pages.id();
    }
    QElapsedTimer slice;
    slice.start();
    const int from = m_searched;
    do {
        const bool rechecking = m_recheckAt < m_recheck.size();
        const int page = rechecking ? m_recheck[m_recheckAt] : m_searched;
        const bool known = page < m_fingerprints.size();
        if (!known || m_fingerprints[page].mayContain(m_matcher.key())) {
            if (!pages.layOut(page, *m_scratch)) {
                m_complete = true;
                break;
            }
            // Pages are first searched in order: the next fingerprint is this page's.
            PageFingerprint* fingerprint = nullptr;
            if (page == m_fingerprints.size())
                fingerprint = &m_fingerprints.emplace_back();
            for (const int item : m_matcher.matchingItems(*m_scratch, fingerprint))
                m_hits.push_back(SearchHit{page, item});
        }
        // Every page before m_searched is searched (or had no hit before).
        if (rechecking)
            m_searched = ++m_recheckAt < m_recheck.size() ? m_recheck[m_recheckAt] : m_resumeFrom;
        else
            ++m_searched;
        m_complete = pages.isComplete() && m_searched >= pages.knownPageCount();
    } while (!m_complete && slice.nsecsElapsed() < budgetNs);
    if (m_complete)
        m_timer->stop();
    emit pagesSearched(from, m_searched);
    if (m_pending != Pending::None)
        resolve();
    if (m_complete)
        emit finished();
    return m_complete;
}

void ReportSearch::searchAll()
{
    while (!searchSome(LLONG_MAX)) {
    }
}

void ReportSearch::next(int shownPage)
{
    move(Pending::Next, shownPage, -1);
}

void ReportSearch::previous(int shownPage)
{
    move(Pending::Previous, shownPage, INT_MAX);
}

void ReportSearch::move(Pending direction, int shownPage, int itemOnPage)
{
    if (m_matcher.isEmpty())
        return;
    // From the current hit while the page shown is its page, else from the
    // page shown: its own hits come first going forward, last going back.
    if (m_current >= 0 && m_hits[m_current].page == shownPage)
        m_anchor = m_hits[m_current];
    else
        m_anchor = SearchHit{shownPage, itemOnPage};
    m_pending = direction;
    resolve();
}

void ReportSearch::resolve()
{
    if (m_pending == Pending::Next) {
        // Pages are searched in order: the first hit found after the anchor
        // is the first there is.
        const auto it = std::upper_bound(m_hits.cbegin(), m_hits.cend(), m_anchor, before);
        if (it != m_hits.cend())
            return finishMove(int(it - m_hits.cbegin()));
        if (m_complete)
            return finishMove(m_hits.isEmpty() ? -1 : 0);  // round to the first hit
    } else if (m_pending == Pending::Previous) {
        const auto it = std::lower_bound(m_hits.cbegin(), m_hits.cend(), m_anchor, before);
        const bool anchorSearched = m_complete || m_searched > m_anchor.page;
        if (it != m_hits.cbegin() && anchorSearched)
            return finishMove(int(it - m_hits.cbegin()) - 1);
        if (m_complete)
            return finishMove(int(m_hits.size()) - 1);  // round to the last hit
    }
}

void ReportSearch::finishMove(int index)
{
    m_pending = Pending::None;
    setCurrent(index);
}

void ReportSearch::setCurrent(int index)
{
    if (index == m_current)
        return;
    m_current = index;
    emit currentChanged(index);
}

} // namespace report
