#pragma once
#include <QWidget>
#include <functional>

class QIcon;
class QLabel;
class QLineEdit;
class QToolButton;

namespace report {

class ReportEngine;
class ReportSearch;

// The preview's search bar, a row under its tool bar: a field whose text is looked for in every page
// of the report as it is typed, the place of the current hit among them
// ("3 / 17"), and the buttons to the previous and the next hit. In the field,
// Entrée goes to the next hit, Maj+Entrée to the previous one, Échap closes
// the bar. Closed, it keeps its text but shows no hit. The bar only reports
// outward: the preview shows the hits it is told of.
class PreviewSearch : public QWidget {
    Q_OBJECT
public:
    // `shownPage` tells the page the preview shows (0-based): hits are looked
    // for from there.
    PreviewSearch(ReportEngine& engine, std::function<int()> shownPage, QWidget* parent = nullptr);
    ~PreviewSearch() override;

    ReportSearch& search() { return *m_search; }
    // A magnifying glass, drawn for screens of one and two device pixels
    // per pixel, for the button that opens the bar.
    static QIcon icon();
    // Shows the bar with its field focused and its text selected, and
    // searches that text again.
    void openSearch();
    // Hides the bar and clears the hits.
    void closeSearch();

    QString countText() const;
    // The items of a page to highlight, and which of them is the current hit
    // (-1 when it is not on that page).
    QVector<int> highlightedItems(int page, int* currentItem = nullptr) const;

    void nextHit();
    void previousHit();

signals:
    // The current hit is now item `item` of page `page`.
    void hitChosen(int page, int item);
    // The highlights of pages [fromPage, toPage) have changed.
    void highlightsChanged(int fromPage, int toPage);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateCount();

    ReportSearch* m_search = nullptr;
    std::function<int()> m_shownPage;
    QLineEdit* m_field = nullptr;
    QLabel* m_count = nullptr;
};

} // namespace report
