/*
 * Builds a layout form over a generated in-memory table instead of a query result. The constructor
 * makes the data rep from settings alone (nothing here opens the connection), fills a
 * QStandardItemModel with rows x columns texts, builds the form over that data rep, hands the
 * model to the form's grid and adds one grid column per model column. The form then places its
 * margin markers and grid on the page. The destructor releases the form before the model and data
 * rep it was built over.
 */
#include "SampleWindow.h"

#include "data/DataReport.h"
#include "grid/DataGrid.h"
#include "grid/GridColumn.h"
#include "layout/MainReport.h"

#include <QDir>
#include <QLineEdit>
#include <QStandardItemModel>

namespace {

const char* const Names[] = {"Dupont", "Martin", "Bernard", "Thomas", "Petit", "Robert",
                             "Richard", "Durand", "Dubois", "Moreau"};
const char* const Cities[] = {"Lyon", "Nantes", "Lille", "Rennes", "Dijon"};

} // namespace

SampleWindow::SampleWindow(int columns, int rows)
{
    db::ConnectionSettings settings;
    settings.driver = QStringLiteral("QSQLITE");
    settings.server = QDir::tempPath();
    settings.database = QStringLiteral("unused");
    // Only the settings are given here: a SQLite driver in the temp folder.
    dataRep = std::make_unique<data::TDataRep>(settings);

    // Columns: code, name, city, amount, then filler columns.
    model = std::make_unique<QStandardItemModel>(rows, columns);
    QStringList headers{QStringLiteral("CODE"), QStringLiteral("NOM"), QStringLiteral("VILLE"),
                        QStringLiteral("MONTANT")};
    // Extra columns are headed COL4, COL5 and so on; mid() trims the list when columns is below
    // four, e.g. 2 gives CODE and NOM.
    for (int c = int(headers.size()); c < columns; ++c)
        headers << QStringLiteral("COL%1").arg(c);
    model->setHorizontalHeaderLabels(headers.mid(0, columns));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            QString text;
            switch (c) {
            case 0: text = QStringLiteral("C%1").arg(1000 + r); break;
            // Names repeat every 10 rows and cities every 5; the amount for row 0 is "125.50", row
            // 1 "251.00", and filler cells hold r * c.
            case 1: text = QString::fromLatin1(Names[r % 10]); break;
            case 2: text = QString::fromLatin1(Cities[r % 5]); break;
            case 3: text = QString::number(125.5 * (r + 1), 'f', 2); break;
            default: text = QString::number(r * c); break;
            }
            model->setItem(r, c, new QStandardItem(text));
        }
    }

    form = std::make_unique<layout::TMainReportForm>(*dataRep);
    grid::DataGrid* grid = form->DbGrid;
    // Stretching stays off while fixed widths are set and the grid is placed, and is turned on
    // only at the end.
    grid->setStretchMode(false);
    grid->setModel(model.get());
    const QStringList titles{QStringLiteral("Code"), QStringLiteral("Nom du client"),
                             QStringLiteral("Ville"), QStringLiteral("Montant")};
    for (int c = 0; c < columns; ++c) {
        grid::GridColumn* col = grid->addColumn();
        col->setFieldName(headers[c]);
        // Beyond the fourth column the header name doubles as the caption.
        col->setTitleCaption(c < titles.size() ? titles[c] : headers[c]);
        col->setTitleColor(Qt::white);
        // The name column is 160 px wide and every other column 80 px.
        col->setWidth(c == 1 ? 160 : 80);
        col->setWidthMin(20);
        if (c == 3)
            col->setAlignment(grid::ColumnAlignment::Right);
    }
    form->TitreRapport->setText(QStringLiteral("Clients par ville"));
    form->PlaceMarginMarkers();
    form->PlaceGridOnPage();
    grid->setStretchMode(true);
}

SampleWindow::~SampleWindow()
{
    // The form was built over *dataRep, so it goes first.
    form.reset();
    model.reset();
    dataRep.reset();
}
