#pragma once
#include <QVector>
#include <QtGlobal>
#include <functional>
#include <map>
#include <memory>

namespace report {

class ReportLayouter;
struct LayoutCursor;
struct Page;

// The pages of a report, produced on demand. Only a checkpoint per page
// (where its rows start, the running totals) and a few recently asked pages
// are kept, so memory does not grow with the rows; asking for page k lays out
// the pages before it only once, without building their items.
class PageModel {
public:
    explicit PageModel(std::shared_ptr<const ReportLayouter> layouter);
    ~PageModel();

    // Tells this page collection from any other, one made later at the same
    // address included: what is learnt of its pages holds only for it.
    quint64 id() const { return m_id; }
    // Number of pages; lays out whatever is not yet known.
    int pageCount();
    // Number of pages known so far, and whether that is all of them.
    int knownPageCount() const;
    bool isComplete() const;
    // Finds the start of up to `pages` more pages; true when all are known.
    bool paginate(int pages);
    // Page `index` (0-based); nullptr when the report has fewer pages.
    std::shared_ptr<const Page> page(int index);
    // Lays page `index` out into `out` without keeping it, so that a pass
    // over every page (a search) leaves the recently shown pages cached; the
    // pages before it are counted first if need be. False past the last page.
    bool layOut(int index, Page& out);

private:
    bool extendTo(int index);
    std::shared_ptr<const ReportLayouter> m_layouter;
    quint64 m_id;
    QVector<std::shared_ptr<LayoutCursor>> m_starts;  // start of each known page
    bool m_complete = false;
    // Recently laid out pages, by index; bounded.
    std::map<int, std::shared_ptr<const Page>> m_cache;
    QVector<int> m_cacheOrder;
};

} // namespace report
