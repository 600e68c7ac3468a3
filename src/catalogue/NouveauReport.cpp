#include "catalogue/NouveauReport.h"

#include "catalogue/ExpressionCheck.h"
#include "catalogue/ExpressionHelp.h"
#include "common/ErrorHandler.h"
#include "common/Icons.h"
#include "db/Connection.h"
#include "db/DataSource.h"
#include "db/Dataset.h"
#include "db/StatementReader.h"
#include "dbcontrols/DBCheckBox.h"
#include "dbcontrols/DBComboBox.h"
#include "dbcontrols/DBEdit.h"
#include "dbcontrols/DBMemo.h"
#include "dbcontrols/DBNavigator.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <algorithm>

namespace catalogue {

namespace {

// Client area in px.
constexpr int ClientWidth = 532;
constexpr int ClientHeight = 572;
constexpr int Left = 12;           // px, left edge of every control
constexpr int EditHeight = 23;     // px
constexpr int LabelHeight = 16;    // px
constexpr int QuitMargin = 8;      // px between the quit button and the top right corner

QLabel* boldLabel(const QString& text, QWidget* parent, int x, int y)
{
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    label->setGeometry(x, y, label->sizeHint().width(), LabelHeight);
    return label;
}

} // namespace

TNouveauReportForm::TNouveauReportForm(db::DataSource* source, QWidget* parent)
    : QDialog(parent), m_source(source)
{
    setObjectName(QStringLiteral("NouveauReportForm"));
    setWindowTitle(QStringLiteral("Paramètres état"));
    setFont(QFont(QStringLiteral("Segoe UI"), 9));
    setModal(true);
    m_fromFields = std::make_unique<FromFieldCache>([this](const QString& fromText) {
        return db::fromColumnNames(*m_source->dataset()->connection(), fromText);
    });
    buildControls();
    buildExpressionCheck();
    resize(ClientWidth, ClientHeight);
    BtnQuit->move(ClientWidth - BtnQuit->width() - QuitMargin, QuitMargin);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(ClientWidth / 2, ClientHeight / 2));
    }
}

TNouveauReportForm::~TNouveauReportForm() = default;

void TNouveauReportForm::buildControls()
{
    using namespace dbcontrols;
    auto edit = [this](const char* name, const char* column, int x, int y, int width) {
        auto* e = new DBEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setDataSource(m_source);
        e->setDataField(QString::fromLatin1(column));
        e->setGeometry(x, y, width, EditHeight);
        return e;
    };
    auto memo = [this](const char* name, const char* column, int x, int y, int width, int height) {
        auto* m = new DBMemo(this);
        m->setObjectName(QString::fromLatin1(name));
        m->setDataSource(m_source);
        m->setDataField(QString::fromLatin1(column));
        m->setGeometry(x, y, width, height);
        return m;
    };
    auto combo = [this](const char* name, const char* column, int x, int y) {
        auto* c = new DBComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setDataSource(m_source);
        c->setDataField(QString::fromLatin1(column));
        c->setGeometry(x, y, 145, EditHeight);
        return c;
    };

    // Vertical positions in px, top to bottom.
    LabelNom = boldLabel(QStringLiteral("Nom"), this, Left, 8);
    DBEditNom = edit("DBEditNom", "Nom", Left, 24, 264);
    LabelTitre = boldLabel(QStringLiteral("Titre"), this, Left, 51);
    DBEditTitre = edit("DBEditTitre", "Titre", Left, 67, 400);

    // The table lists stand beside their captions, one under the other;
    // the navigator stands to the right of the second one.
    constexpr int ComboX = 125;
    LabelFichier1 = boldLabel(QStringLiteral("Premier_Fichier"), this, Left, 101);
    ComboFichier1 = combo("ComboFichier1", "Premier_fi", ComboX, 98);
    LabelFichier2 = boldLabel(QStringLiteral("Second_Fichier"), this, Left, 130);
    ComboFichier2 = combo("ComboFichier2", "second_fi", ComboX, 127);

    LabelListeChamp = boldLabel(QStringLiteral("ListeChamp"), this, Left, 158);
    DBEditListeChamp = edit("DBEditListeChamp", "ListeChamp", Left, 174, 500);
    DBEditListeTaill = edit("DBEditListeTaill", "ListeTaill", Left, 199, 500);
    DBEditListePosit = edit("DBEditListePosit", "ListePosit", Left, 224, 500);

    LabelSelect = boldLabel(QStringLiteral("Select"), this, Left, 253);
    DBMemoSelect = memo("DBMemoSelect", "Select_", Left, 269, 399, 68);
    LabelFrom = boldLabel(QStringLiteral("From"), this, Left, 343);
    DBMemoFrom = memo("DBMemoFrom", "from_", Left, 359, 401, 98);

    LabelOrderBy = boldLabel(QStringLiteral("OrderBy"), this, Left, 463);
    DBEditOrderBy = edit("DBEditOrderBy", "OrderBy_", Left, 479, 500);
    LabelExpression = boldLabel(QStringLiteral("ExpressionGroupe"), this, Left, 508);
    // Limited to the column's width (100 characters) like every other edit,
    // so a grouping expression is never stored cut without the user seeing it.
    DBEditExpression = edit("DBEditExpression", "Expression", Left, 524, 500);

    DBCheckNewPage = new DBCheckBox(QStringLiteral("Nouvelle page"), this);
    DBCheckNewPage->setObjectName(QStringLiteral("DBCheckNewPage"));
    DBCheckNewPage->setDataSource(m_source);
    DBCheckNewPage->setDataField(QStringLiteral("NewPage"));
    // As wide as its caption needs in the font at hand, 97 px at least.
    DBCheckNewPage->setGeometry(Left, 550, std::max(97, DBCheckNewPage->sizeHint().width()), 19);

    BtnQuit = new QPushButton(this);
    BtnQuit->setObjectName(QStringLiteral("BtnQuit"));
    BtnQuit->setIcon(common::icon(QStringLiteral("close")));
    BtnQuit->setIconSize(QSize(24, 24));
    BtnQuit->setAccessibleName(QStringLiteral("Fermer"));
    BtnQuit->setAutoDefault(false);
    BtnQuit->resize(39, 37);
    connect(BtnQuit, &QPushButton::clicked, this,
            [this] { common::runGuarded([this] { BtnQuitClick(BtnQuit); }); });

    DBNavigator = new dbcontrols::DBNavigator(this);
    DBNavigator->setObjectName(QStringLiteral("DBNavigator"));
    DBNavigator->setDataSource(m_source);
    DBNavigator->move(ComboX + 145 + 10, 126);

    QWidget* order[] = {DBEditNom, DBEditTitre, ComboFichier1, ComboFichier2,
                        DBEditListeChamp, DBEditListeTaill, DBEditListePosit,
                        DBMemoSelect, DBMemoFrom, DBEditOrderBy, DBEditExpression,
                        DBCheckNewPage, BtnQuit, DBNavigator};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    DBMemoSelect->setTabChangesFocus(true);
    DBMemoFrom->setTabChangesFocus(true);
}

void TNouveauReportForm::buildExpressionCheck()
{
    // "?" beside the edit's caption, so that the edit keeps its width.
    BtnExpressionHelp = new QToolButton(this);
    BtnExpressionHelp->setObjectName(QStringLiteral("BtnExpressionHelp"));
    BtnExpressionHelp->setText(QStringLiteral("?"));
    BtnExpressionHelp->setToolTip(QStringLiteral("Opérateurs et fonctions des expressions, avec un exemple chacun"));
    placeHelpButton();
    connect(BtnExpressionHelp, &QToolButton::clicked, this, [this] { BtnExpressionHelpClick(); });

    // The verdict line, under the edit, beside the check box.
    const int x = DBCheckNewPage->geometry().right() + 10;
    LabelExpressionCheck = boldLabel(QString(), this, x, DBCheckNewPage->y());
    LabelExpressionCheck->setObjectName(QStringLiteral("LabelExpressionCheck"));
    LabelExpressionCheck->setGeometry(x, DBCheckNewPage->y(), DBEditExpression->geometry().right() - x + 1,
                                      DBCheckNewPage->height());

    connect(DBEditExpression, &QLineEdit::textChanged, this, [this] { checkGroupExpression(); });
    // A FROM being typed is read once the user leaves it, not at each key.
    connect(DBMemoFrom, &QPlainTextEdit::textChanged, this, [this] {
        if (DBMemoFrom->hasFocus())
            m_fromPending = true;
        else
            checkGroupExpression();
    });
    DBMemoFrom->installEventFilter(this);
    checkGroupExpression();
}

void TNouveauReportForm::placeHelpButton()
{
    // Between the edit above and the expression's edit below: 19 px high;
    // as wide as "?" needs in the style in force.
    constexpr int Height = 19;
    BtnExpressionHelp->setGeometry(LabelExpression->geometry().right() + 6,
                                   DBEditExpression->y() - Height - 1,
                                   std::max(22, BtnExpressionHelp->sizeHint().width()), Height);
}

void TNouveauReportForm::showEvent(QShowEvent* event)
{
    // The style sheet's padding is known once the window is polished.
    placeHelpButton();
    QDialog::showEvent(event);
}

void TNouveauReportForm::setFromReader(FromReader reader)
{
    m_fromFields = std::make_unique<FromFieldCache>(std::move(reader));
    checkGroupExpression();
}

bool TNouveauReportForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBMemoFrom && event->type() == QEvent::FocusOut && m_fromPending)
        checkGroupExpression();
    return QDialog::eventFilter(watched, event);
}

FromFields TNouveauReportForm::currentFromFields()
{
    const db::Dataset* ds = m_source ? m_source->dataset() : nullptr;
    const db::Connection* connection = ds ? ds->connection() : nullptr;
    if (!connection || !connection->isOpen()) {
        FromFields none;
        none.problem = QStringLiteral("Pas de connexion : connectez-vous pour vérifier les champs.");
        return none;
    }
    m_fromPending = false;
    return m_fromFields->fieldsOf(DBMemoFrom->toPlainText());
}

void TNouveauReportForm::checkGroupExpression()
{
    const FromFields fields = currentFromFields();
    const ExpressionVerdict verdict = checkExpression(DBEditExpression->text(), fields);
    const QString state = stateName(verdict.state);
    for (QWidget* w : {static_cast<QWidget*>(DBEditExpression), static_cast<QWidget*>(LabelExpressionCheck)}) {
        w->setProperty("expressionState", state);
        // The style sheet reads the property when the widget is polished.
        w->style()->unpolish(w);
        w->style()->polish(w);
    }
    // A long database message is cut with "…"; the whole of it is the tooltip.
    LabelExpressionCheck->setText(LabelExpressionCheck->fontMetrics().elidedText(
        verdict.message, Qt::ElideRight, LabelExpressionCheck->width()));
    LabelExpressionCheck->setToolTip(verdict.details.isEmpty() ? verdict.message
                                                               : verdict.message + u'\n' + verdict.details);
    DBEditExpression->setToolTip(LabelExpressionCheck->toolTip());
    if (HelpWindow)
        HelpWindow->setFields(fields);
}

void TNouveauReportForm::BtnExpressionHelpClick()
{
    if (!HelpWindow)
        HelpWindow = new ExpressionHelp(this);
    // Also reads a FROM still being typed, for the verdict and the help alike.
    checkGroupExpression();
    HelpWindow->show();
    HelpWindow->raise();
}

void TNouveauReportForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Anchored at the top right corner.
    BtnQuit->move(width() - BtnQuit->width() - QuitMargin, QuitMargin);
}

void TNouveauReportForm::FormClose(QObject*)
{
    db::Dataset* ds = m_source ? m_source->dataset() : nullptr;
    if (ds && ds->isActive()
        && (ds->state() == db::Dataset::State::Edit || ds->state() == db::Dataset::State::Insert))
        ds->post();
}

void TNouveauReportForm::BtnQuitClick(QObject*)
{
    close();
}

bool TNouveauReportForm::closeAllowed()
{
    try {
        FormClose(this);
        return true;
    } catch (...) {
        common::handleCurrentException();
        return false;
    }
}

void TNouveauReportForm::done(int result)
{
    // A refused post keeps the window open with the edit pending.
    if (!closeAllowed())
        return;
    QDialog::done(result);
}

void TNouveauReportForm::closeEvent(QCloseEvent* event)
{
    if (isVisible()) {
        // QDialog rejects, which runs done() and so FormClose.
        QDialog::closeEvent(event);
        return;
    }
    // A window driven without being shown still posts on close.
    if (closeAllowed())
        event->accept();
    else
        event->ignore();
}

} // namespace catalogue
