#pragma once
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace data {
class TDataRep;
}
namespace db {
class DatasetModel;
}
namespace grid {
class DataGrid;
}

namespace app {

// The main window "Gestion MPD Impression": the database box and the
// connection step, the catalogue of report definitions and the buttons that
// start every other operation. Closing it ends the program, without a
// question. It owns only its controls; the data module is the caller's.
class TmainForm : public QWidget {
    Q_OBJECT
public:
    explicit TmainForm(data::TDataRep& dataRep, QWidget* parent = nullptr);
    ~TmainForm() override;

    // Controls, by their design names.
    QLabel* LabelServeur = nullptr;
    QComboBox* ComboServeur = nullptr;    // read by nothing: the server is a deployment value
    QLabel* LabelDatabase = nullptr;
    QComboBox* ComboDatabase = nullptr;   // the database the connection step opens
    QPushButton* btnConnexion = nullptr;
    QPushButton* MajMPD = nullptr;
    QPushButton* BtnQuit = nullptr;
    grid::DataGrid* GridEtat = nullptr;
    QToolButton* NewReport = nullptr;
    QToolButton* CopyReport = nullptr;
    QToolButton* DelReport = nullptr;
    QToolButton* BtnModif = nullptr;
    QToolButton* BtnPreview = nullptr;
    QToolButton* btnPrint = nullptr;

    // Handlers; each takes the control that raised the event.
    void FormShow(QObject* sender);
    void FormClose(QObject* sender);
    void btnConnexionClick(QObject* sender);
    void BtnQuitClick(QObject* sender);
    void MajMPDClick(QObject* sender);
    void NewReportClick(QObject* sender);
    void DelReportClick(QObject* sender);
    void GridEtatDblClick(QObject* sender);
    void BtnModifClick(QObject* sender);
    void BtnPreviewClick(QObject* sender);
    void btnPrintClick(QObject* sender);

    data::TDataRep& dataRep() const { return m_dataRep; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildCatalogueGrid();
    void wireHandlers();
    void syncGridToDataset(int row);

    data::TDataRep& m_dataRep;
    db::DatasetModel* m_catalogueModel = nullptr;
    bool m_shownOnce = false;
};

} // namespace app
