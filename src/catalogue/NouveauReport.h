#pragma once
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QToolButton;

namespace db {
class DataSource;
}
namespace dbcontrols {
class DBCheckBox;
class DBComboBox;
class DBEdit;
class DBMemo;
class DBNavigator;
} // namespace dbcontrols

namespace catalogue {

class ExpressionHelp;
class FromFieldCache;
struct FromFields;

// "Paramètres état": the parameters of one report definition (name, title,
// source tables, column lists, query clauses, grouping). Every control edits
// the catalogue's current row through the data source given at creation;
// the window keeps no copy of its own. The caller sets the choices of the
// two table lists, shows the window modally and releases it.
//
// Closing posts a pending edit (FormClose). When the database refuses it the
// error goes to the general error handler and the window stays open with
// the edit still pending, so nothing typed is lost.
//
// The group expression is checked as it is typed: against the fields of the
// definition's FROM, read once per FROM text (a FROM being typed is read
// when the user leaves it). Its frame and the line under it say whether it
// can be used, through the property "expressionState" ("valid", "invalid",
// "unchecked") that the style sheet colours; "?" opens the language's help.
class TNouveauReportForm : public QDialog {
    Q_OBJECT
public:
    explicit TNouveauReportForm(db::DataSource* source, QWidget* parent = nullptr);
    ~TNouveauReportForm() override;

    // Controls, by their design names, in tab order.
    dbcontrols::DBEdit* DBEditNom = nullptr;            // Nom
    dbcontrols::DBEdit* DBEditTitre = nullptr;          // Titre
    dbcontrols::DBComboBox* ComboFichier1 = nullptr;    // Premier_fi
    dbcontrols::DBComboBox* ComboFichier2 = nullptr;    // second_fi
    dbcontrols::DBEdit* DBEditListeChamp = nullptr;     // ListeChamp
    dbcontrols::DBEdit* DBEditListeTaill = nullptr;     // ListeTaill
    dbcontrols::DBEdit* DBEditListePosit = nullptr;     // ListePosit
    dbcontrols::DBMemo* DBMemoSelect = nullptr;         // Select_
    dbcontrols::DBMemo* DBMemoFrom = nullptr;           // from_
    dbcontrols::DBEdit* DBEditOrderBy = nullptr;        // OrderBy_
    dbcontrols::DBEdit* DBEditExpression = nullptr;     // Expression
    dbcontrols::DBCheckBox* DBCheckNewPage = nullptr;   // NewPage
    QPushButton* BtnQuit = nullptr;
    dbcontrols::DBNavigator* DBNavigator = nullptr;

    // Bold captions above the controls.
    QLabel* LabelNom = nullptr;
    QLabel* LabelTitre = nullptr;
    QLabel* LabelFichier1 = nullptr;
    QLabel* LabelFichier2 = nullptr;
    QLabel* LabelListeChamp = nullptr;
    QLabel* LabelSelect = nullptr;
    QLabel* LabelFrom = nullptr;
    QLabel* LabelOrderBy = nullptr;
    QLabel* LabelExpression = nullptr;

    // The verdict on the group expression, under it; its help button.
    QLabel* LabelExpressionCheck = nullptr;
    QToolButton* BtnExpressionHelp = nullptr;
    // Created by the first click on BtnExpressionHelp.
    QPointer<ExpressionHelp> HelpWindow;

    // Replaces how the field names of a FROM text are read (by default the
    // report's statement, reading no row, on the catalogue's connection);
    // forgets the names already read.
    using FromReader = std::function<QStringList(const QString& fromText)>;
    void setFromReader(FromReader reader);

    // Posts the catalogue's current row when it is being edited or
    // inserted; throws what the post throws.
    void FormClose(QObject* sender);
    void BtnQuitClick(QObject* sender);

    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildExpressionCheck();
    void placeHelpButton();
    bool closeAllowed();
    // The fields of the FROM shown, or why they are not known.
    FromFields currentFromFields();
    void checkGroupExpression();
    void BtnExpressionHelpClick();

    db::DataSource* m_source;
    std::unique_ptr<FromFieldCache> m_fromFields;
    bool m_fromPending = false;   // the FROM was typed in and not read since
};

} // namespace catalogue
