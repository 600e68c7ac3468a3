/*
 * Navigator widget: a row of ten fixed-size tool buttons, built from designs in Button order.
 * Their clicks go through BtnClick to the dataset behind the FieldDataLink. The link reports the
 * dataset's opening, closing, moves and state changes. updateButtons then works out each button's
 * enabled state from four facts: whether the dataset is open, whether it is a table, whether it is
 * editing, and whether it is empty, plus where its current row lies. After each action, whether it
 * succeeded or failed, the buttons are worked out again.
 */
#include "dbcontrols/DBNavigator.h"
#include "dbcontrols/FieldDataLink.h"

#include "common/Dialogs.h"
#include "common/ErrorHandler.h"
#include "common/Icons.h"
#include "db/DataSource.h"
#include "db/Dataset.h"
#include "db/Table.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace dbcontrols {

namespace {

struct ButtonDesign {
    const char* name;      // objectName and picture name
    const char* picture;
    const char* hint;
};

// Indexed by Button, so the entries must follow the enum's order.
constexpr ButtonDesign designs[DBNavigator::ButtonCount] = {
    {"First", "first", "Premier enregistrement"},
    {"Prior", "prior", "Enregistrement précédent"},
    {"Next", "next", "Enregistrement suivant"},
    {"Last", "last", "Dernier enregistrement"},
    {"Insert", "insert", "Insérer un enregistrement"},
    {"Delete", "remove", "Supprimer l'enregistrement"},
    {"Edit", "edit", "Modifier l'enregistrement"},
    {"Post", "post", "Valider les modifications"},
    {"Cancel", "cancel", "Annuler les modifications"},
    {"Refresh", "refresh", "Rafraîchir les données"},
};

constexpr int NavigatorWidth = 240;   // px, 24 px per button
constexpr int NavigatorHeight = 25;   // px

} // namespace

DBNavigator::DBNavigator(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < ButtonCount; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(designs[i].name));
        b->setIcon(common::icon(QString::fromLatin1(designs[i].picture)));
        b->setIconSize(QSize(16, 16));
        b->setFixedSize(NavigatorWidth / ButtonCount, NavigatorHeight);
        b->setToolTip(QString::fromUtf8(designs[i].hint));
        b->setAccessibleName(QString::fromUtf8(designs[i].hint));
        // The buttons take no focus, so a click leaves the keyboard focus in the control being
        // edited.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, [this, i] { BtnClick(Button(i)); });
        row->addWidget(b);
        m_buttons[i] = b;
    }
    setFixedSize(NavigatorWidth, NavigatorHeight);
    m_link = new FieldDataLink(this);
    connect(m_link, &FieldDataLink::dataChanged, this, &DBNavigator::updateButtons);
    // With no dataset attached yet, every button starts disabled.
    updateButtons();
}

db::DataSource* DBNavigator::dataSource() const
{
    return m_link->dataSource();
}

void DBNavigator::setDataSource(db::DataSource* source)
{
    m_link->setDataSource(source);
    // The link reports nothing when the source is unchanged or when the dataset's controls are
    // suspended, so the buttons are updated here as well.
    updateButtons();
}

void DBNavigator::updateButtons()
{
    db::Dataset* ds = m_link->dataset();
    const bool active = ds && ds->isActive();
    // Only a Table is written back, so any other dataset gets no editing buttons.
    const bool canModify = active && qobject_cast<db::Table*>(ds) != nullptr;
    const bool editing = active && (ds->state() == db::Dataset::State::Edit
                                    || ds->state() == db::Dataset::State::Insert);
    const bool empty = !active || ds->isEmpty();
    // Position 0 is the first row, which is why up needs a position above 0.
    const int position = active ? ds->recNo() : -1;
    const bool up = active && !empty && position > 0;
    // Rows may be fetched in parts. On the last fetched row, Next stays enabled while more rows
    // remain: with 3 rows fetched, position 2 and hasMoreRows true, down is enabled.
    const bool down = active && !empty && (position < ds->recordCount() - 1 || ds->hasMoreRows());

    // Follows Button's order. Refresh is refused while a row is being edited or inserted.
    const bool enabled[ButtonCount] = {
        up, up, down, down,
        canModify,
        canModify && !empty,
        canModify && !empty && !editing,
        canModify && editing,
        canModify && editing,
        active && !editing,
    };
    for (int i = 0; i < ButtonCount; ++i)
        m_buttons[i]->setEnabled(enabled[i]);
}

void DBNavigator::BtnClick(Button which)
{
    // runGuarded reports any exception from the action, and the buttons still follow the dataset's
    // state afterwards. For example, a post that failed leaves Post and Cancel enabled.
    common::runGuarded([&] { runAction(which); });
    updateButtons();
}

void DBNavigator::runAction(Button which)
{
    db::Dataset* ds = m_link->dataset();
    if (!ds)
        return;
    switch (which) {
    case First: ds->first(); break;
    case Prior: ds->prior(); break;
    case Next: ds->next(); break;
    case Last: ds->last(); break;
    case Insert: ds->insert(); break;
    case Delete:
        // Declining the confirmation leaves the row untouched.
        if (common::dialogs().confirm(QStringLiteral("Supprimer l'enregistrement ?")))
            ds->remove();
        break;
    case Edit: ds->edit(); break;
    case Post: ds->post(); break;
    case Cancel: ds->cancel(); break;
    case Refresh: ds->refresh(); break;
    }
}

} // namespace dbcontrols
