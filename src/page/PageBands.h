#pragma once
#include <QDate>
#include <QWidget>

class QLabel;

namespace page {

// A white band of the on-screen page, optionally with a 1 px line along its
// top edge. Its children (the title edit, for one) move with it when the page
// lays its bands out again.
class PageBand : public QWidget {
    Q_OBJECT
public:
    explicit PageBand(QWidget* parent = nullptr);

    bool topLine() const { return m_topLine; }
    void setTopLine(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_topLine = false;
};

// The mock-up of the printed page header: "Le : " and the date right-aligned,
// "Page : " and the page number left-aligned, both in a 10 point font on white.
class PageHeaderBand : public PageBand {
    Q_OBJECT
public:
    explicit PageHeaderBand(QWidget* parent = nullptr);

    QLabel* dateLabel() const { return m_date; }
    QLabel* pageLabel() const { return m_page; }

    // Date shown after "Le : " (today at creation), in the locale's short date format.
    void setDate(const QDate& date);
    void setPageNumber(int number);

private:
    QLabel* m_date;
    QLabel* m_page;
};

} // namespace page
