#pragma once
#include "report/TextSearch.h"

#include <QObject>
#include <QVector>
#include <memory>
#include <utility>

class QTimer;

namespace report {

class ReportEngine;
struct Page;

// One place where the searched text is printed: a text item of a page.
struct SearchHit {
    int page = 0;  // 0-based
    int item = 0;  // index in the page's items
    bool operator==(const SearchHit&) const = default;
};

// Looks for a text in every page of a report, in what the pages print (see
// TextMatcher). The pages are laid out in order, first to last, in slices
// run from the event loop, so the window answers while a long report is
// searched; the page count grows with them. A new text cancels the search
// under way; when it holds the former text (a letter typed more), the pages
// already searched are searched again only where the former text was found.
// Only the hits are kept (8 bytes each), never the pages; and, per page
// searched, which pairs of characters it holds (64 bytes), so that a later
// search lays out again only the pages that may hold its text.
//
// One hit is the current one, the one the preview shows. next() and
// previous() move it from the page shown, wrapping around the report's ends;
// when the hit they need is not found yet, the move waits for it and is made
// as soon as the search reaches it (see currentChanged()).
class ReportSearch : public QObject {
    Q_OBJECT
public:
    // The engine is not owned and must outlive the search.
    explicit ReportSearch(ReportEngine& engine, QObject* parent = nullptr);
    ~ReportSearch() override;

    // Starts a search for `text` from the report's first page, the hit on
    // or after `fromPage` to become current once found. An empty text (or
    // one of spaces) stops the search and clears the hits.
    void start(const QString& text, int fromPage = 0);
    void clear() { start(QString()); }
    const QString& text() const { return m_text; }

    // Whether pages are left to search, and whether every page was searched
    // for a text that is not empty.
    bool isRunning() const;
    bool isComplete() const { return m_complete; }
    int searchedPages() const { return m_searched; }

    // Every hit found so far, in page order and in page order on a page.
    const QVector<SearchHit>& hits() const { return m_hits; }
    // The hits on one page: [first, end) in hits().
    std::pair<int, int> hitsOnPage(int page) const;
    // Index in hits() of the current hit; -1 when there is none.
    int current() const { return m_current; }

    // The next or the previous hit from the current one, or from `shownPage`
    // when there is no current hit or it is not on that page.
    void next(int shownPage);
    void previous(int shownPage);

    // Searches pages for about `budgetNs`, at least one page; true when
    // the search is over (or there is none). The event loop runs it by
    // itself; callers that want the result at once may run it to the end.
    bool searchSome(qint64 budgetNs);
    void searchAll();

signals:
    // Pages [fromPage, toPage) have been searched; their hits are in hits().
    // After start(), the pages that had hits are given as well
    // (fromPage 0), so that marks left by the former search go.
    void pagesSearched(int fromPage, int toPage);
    // The current hit changed; -1 when there is none.
    void currentChanged(int index);
    // Every page has been searched.
    void finished();

private:
    enum class Pending { None, Next, Previous };
    // Asks for the move, made at once when its hit is known.
    void move(Pending direction, int shownPage, int itemOnPage);
    // Makes the pending move if the hits found so far settle it.
    void resolve();
    void finishMove(int index);
    void setCurrent(int index);

    ReportEngine& m_engine;
    QTimer* m_timer = nullptr;
    QString m_text;
    TextMatcher m_matcher;
    QVector<SearchHit> m_hits;
    int m_searched = 0;  // pages searched, from the first
    // Pages of the former search's hits, searched again first when the text
    // holds the former one; then the search goes on from m_resumeFrom.
    QVector<int> m_recheck;
    int m_recheckAt = 0;
    int m_resumeFrom = 0;
    bool m_complete = false;
    int m_current = -1;
    // A move asked for before the hit it needs was found, and the page it
    // starts from.
    Pending m_pending = Pending::None;
    SearchHit m_anchor;  // where the pending move starts; item -1 / INT_MAX: before / after the page's items
    std::unique_ptr<Page> m_scratch;  // the page being searched, its storage reused
    // Fingerprints of the pages searched so far, from the first, and the page
    // collection they belong to.
    QVector<PageFingerprint> m_fingerprints;
    quint64 m_fingerprintsOf = 0;
};

} // namespace report
