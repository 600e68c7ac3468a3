// Renders a page with its rulers, markers and a grid of a few columns to a
// PNG, to look at the components together: snapshot <file.png>.
#include "grid/DataGrid.h"
#include "grid/GridColumn.h"
#include "page/MarginMarker.h"
#include "page/PageBands.h"
#include "page/PageWidget.h"
#include "page/Ruler.h"

#include <QApplication>
#include <QLineEdit>
#include <QStandardItemModel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Pixels per millimetre at 96 dpi (about 3.78), shared by the rulers and the page so their
    // scales agree.
    const double ppm = 96.0 / 25.4;
    QWidget area;
    area.setStyleSheet(QString());
    // 20 px is added each way for the rulers and corner; 794 px is about 210 mm at this scale.
    area.resize(20 + 794, 20 + 420);
    auto* corner = new page::RulerCorner(&area);
    corner->setGeometry(0, 0, 20, 20);
    auto* top = new page::Ruler(Qt::Horizontal, ppm, &area);
    top->setGeometry(20, 0, 794, 20);
    auto* left = new page::Ruler(Qt::Vertical, ppm, &area);
    // The vertical ruler is 1123 px (about 297 mm) tall, longer than the area, so only its top
    // part shows.
    left->setGeometry(0, 20, 20, 1123);
    auto* sheet = new page::PageWidget(ppm, &area);
    sheet->move(20, 20);
    auto* title = new QLineEdit(sheet->titleBand());
    title->setFrame(false);
    title->setText(QStringLiteral("Liste des clients"));
    title->setAlignment(Qt::AlignCenter);
    // The 530-px field is centred: x = (band width - 530) / 2.
    title->setGeometry((sheet->titleBand()->width() - 530) / 2, 10, 530, 22);

    auto* lm = new page::MarginMarker(page::MarginMarker::Direction::Down, sheet);
    // The markers sit a few pixels above or left of the sheet's origin.
    lm->move(30, -3);
    auto* rm = new page::MarginMarker(page::MarginMarker::Direction::Down, sheet);
    rm->move(748, -3);
    auto* tm = new page::MarginMarker(page::MarginMarker::Direction::Right, sheet);
    tm->move(-4, 30);

    QStandardItemModel model(6, 4);
    model.setHorizontalHeaderLabels({"CODE", "NOM", "SOLDE", "ACTIF"});
    // The second name is far longer than the rest.
    const char* names[] = {"Dupont", "Martin et fils, quincaillerie générale du centre-ville",
                           "Bernard", "Petit", "Durand", "Leroy"};
    for (int r = 0; r < 6; ++r) {
        // Three digits padded with '0': row 0 gives C001.
        model.setData(model.index(r, 0), QStringLiteral("C%1").arg(r + 1, 3, 10, QChar('0')));
        model.setData(model.index(r, 1), QString::fromUtf8(names[r]));
        // SOLDE grows by 1250.5 a row (7503 at row 5); ACTIF alternates, true first.
        model.setData(model.index(r, 2), 1250.5 * (r + 1));
        model.setData(model.index(r, 3), r % 2 == 0);
    }
    auto* g = new grid::DataGrid(sheet);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(11);
    g->setDataFont(f);
    g->setGeometry(38, 108, 718, 191);
    const struct { const char* field; const char* title; int width; } cols[] = {
        {"CODE", "Code", 50}, {"NOM", "Nom du client", 200}, {"SOLDE", "Solde", 80}, {"ACTIF", "Actif", 40}};
    for (const auto& c : cols) {
        grid::GridColumn* col = g->addColumn();
        col->setFieldName(QString::fromLatin1(c.field));
        col->setTitleCaption(QString::fromUtf8(c.title));
        col->setTitleColor(Qt::white);
        col->setWidth(c.width);
    }
    g->column(3)->setAlignment(grid::ColumnAlignment::Center);
    g->setModel(&model);
    // Every cell is painted with a white background and black text.
    g->setCellPaintHandler([](grid::CellPaint& cell) {
        cell.background = Qt::white;
        cell.text = Qt::black;
    });
    g->setStretchMode(true);
    area.show();
    // Lets the shown widgets lay out and paint before the grab.
    QApplication::processEvents();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("snapshot.png");
    const bool ok = area.grab().save(out);
    // The model lives on the stack and is destroyed before area and its child grid, so the grid
    // lets go of it first.
    g->setModel(nullptr);
    return ok ? 0 : 1;
}
