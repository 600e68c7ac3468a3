// Loading a report definition (one row of ParaReportSystem) into the layout
// window, saving the layout back into it, the save button and the question
// asked before the window closes.
#include "layout/MainReport.h"
#include "layout/GridReport.h"
#include "layout/LayoutGlobals.h"

#include "common/Dialogs.h"
#include "common/Errors.h"
#include "common/Rounding.h"
#include "common/Screen.h"
#include "data/CommaText.h"
#include "data/ConflictMessages.h"
#include "data/DataReport.h"
#include "data/StoredTables.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/Table.h"
#include "grid/DataGrid.h"
#include "grid/GridColumn.h"
#include "page/PageValues.h"
#include "page/PageWidget.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QToolButton>

namespace layout {

namespace {

// The definition dataset knows the stored columns' widths, so that a title
// or font name longer than its column is stored cut, as everywhere else.
void declareDefinitionColumns(db::Table& table)
{
    if (table.fieldDefs().empty())
        table.setFieldDefs(data::paraReportSystemColumns());
}

int declaredWidth(const char* column)
{
    for (const db::FieldDef& def : data::paraReportSystemColumns())
        if (def.name == QLatin1String(column))
            return def.size;
    return 0;
}

// A list cut inside an item would name a wrong column or width on the next
// load: a list longer than its column is refused, and nothing is saved.
void checkListFits(const char* column, const QString& encoded)
{
    const int width = declaredWidth(column);
    if (width > 0 && encoded.size() > width)
        throw common::Error(
            QStringLiteral("Le format du rapport n'est pas enregistré : la liste %1 des colonnes "
                           "imprimées compte %2 caractères pour %3 au plus. Retirez des colonnes "
                           "du rapport ou raccourcissez leurs noms.")
                .arg(QLatin1String(column))
                .arg(encoded.size())
                .arg(width));
}

// Closes the definition dataset on every way out, dropping an edit that
// did not reach the database.
class CloseOnExit {
public:
    explicit CloseOnExit(db::Table& table) : m_table(table) {}
    ~CloseOnExit()
    {
        if (m_table.state() == db::Dataset::State::Edit)
            m_table.cancel();
        m_table.close();
    }
    CloseOnExit(const CloseOnExit&) = delete;
    CloseOnExit& operator=(const CloseOnExit&) = delete;

private:
    db::Table& m_table;
};

// Size of a font in whole points, also for a font given in pixels (the
// window's design fonts are), at the screen's pixels per inch.
int pointSizeOf(const QFont& font)
{
    if (font.pointSizeF() > 0)
        return common::R(font.pointSizeF());
    return common::R(font.pixelSize() * 72.0 / common::screenPixelsPerInch());
}

void applyGrouping(GridReport& gridPrint, const QString& expression, bool newPage)
{
    report::ReportSettings& s = gridPrint.settings;
    s.groupExpression = expression;
    if (newPage) {
        // One group per page, its value in every page's title band.
        s.options.groupForceNewPage = true;
        s.options.allPagesTitle = true;
        s.bands.pageTitle.center = {expression, report::SystemData::Expression};
        s.bands.groupHeader.visible = report::BandVisibility::Hidden;
    } else {
        // Each group opens with a header line showing its value.
        s.bands.groupHeader.left.caption = expression;
    }
}

} // namespace

void TMainReportForm::LoadRapport()
{
    declareDefinitionColumns(*TableReport);
    TableReport->open();
    TableReport->refresh();
    {
        const CloseOnExit closer(*TableReport);
        db::LocateOptions byName;
        byName.caseInsensitive = true;
        if (!TableReport->locate(QStringLiteral("Nom"), CurrentReportName, byName))
            return;

        auto f = [this](const char* name) { return TableReport->fieldByName(QLatin1String(name)); };
        FID = f("ID")->asInteger();
        FLoadedRow = TableReport->currentRow();
        TitreRapport->setText(f("Titre")->asString());

        const bool portrait = f("Portrait")->asBoolean();
        Port->setChecked(portrait);
        Pay->setChecked(!portrait);
        Report->setOrientation(portrait ? page::Orientation::Portrait : page::Orientation::Landscape);

        // Ticked by program, not by a click: the lines follow without
        // marking the layout as changed.
        Quadrillage->setChecked(f("Grille")->asBoolean());
        GrilleBorderExecute(nullptr);
        LignVariable->setChecked(f("LigneWrap")->asBoolean());

        page::PageValues values = Report->values();
        values.setValue(page::PageValues::LeftMargin, f("MargeG")->asFloat());
        values.setValue(page::PageValues::RightMargin, f("MargeD")->asFloat());
        values.setValue(page::PageValues::TopMargin, f("MargeH")->asFloat());
        Report->setValues(values);

        // Name and size (points) of both grid fonts; the title font stays bold.
        const QString fontName = f("PoliceName")->asString();
        const int fontSize = f("PoliceTail")->asInteger();
        QFont dataFont = DbGrid->dataFont();
        QFont titleFont = DbGrid->titleFont();
        for (QFont* font : {&dataFont, &titleFont}) {
            if (!fontName.isEmpty())
                font->setFamily(fontName);
            if (fontSize > 0)
                font->setPointSize(fontSize);
        }
        DbGrid->setDataFont(dataFont);
        DbGrid->setTitleFont(titleFont);

        Fichier1 = f("Premier_fi")->asString();
        Fichier2 = f("second_fi")->asString();

        FChamp = data::CommaText::decode(f("ListeChamp")->asString());
        FChampWidth = data::CommaText::decode(f("ListeTaill")->asString());
        FChampPosition = data::CommaText::decode(f("ListePosit")->asString());

        const QString expression = f("Expression")->asString();
        if (!expression.isEmpty())
            applyGrouping(*GridPrint, expression, f("NewPage")->asBoolean());

        Query->clearSql();
        Query->addSql(ReportRowLimit > 0 ? QStringLiteral("Select top %1 * ").arg(ReportRowLimit)
                                         : QStringLiteral("Select * "));
        // Rows past the limit are never silent: the query tells they exist.
        Query->setDetectRowsLeftOut(ReportRowLimit > 0);
        Query->addSql(QStringLiteral("From ") + f("from_")->asString());
        const QString where = f("Where_")->asString();
        if (!where.isEmpty())
            Query->addSql(QStringLiteral("Where ") + where);
    }
    PlaceMarginMarkers();
    PlaceGridOnPage();
}

void TMainReportForm::SaveRapport()
{
    if (writeLayout())
        refreshCatalogue();
}

bool TMainReportForm::writeLayout()
{
    declareDefinitionColumns(*TableReport);
    TableReport->open();
    const CloseOnExit closer(*TableReport);
    if (!TableReport->locate(QStringLiteral("ID"), FID)) {
        // Nothing loaded, nothing to save. A definition loaded and deleted
        // since (on another workstation) is said: the layout is not saved.
        if (FID == 0)
            return false;
        const QString name = FLoadedRow.isEmpty()
                                 ? CurrentReportName
                                 : TableReport->valueIn(FLoadedRow, QStringLiteral("Nom")).toString();
        throw common::Error(data::definitionDeletedMessage(name));
    }

    // The printed columns: visible ones, with their width (px) and their
    // place among all columns, hidden ones counted.
    QStringList names, widths, positions;
    for (int i = 0; i < DbGrid->columnCount(); ++i) {
        const grid::GridColumn* column = DbGrid->column(i);
        if (!column->isVisible())
            continue;
        names << column->fieldName();
        widths << QString::number(column->width());
        positions << QString::number(i);
    }
    const QString listeChamp = data::CommaText::encode(names);
    const QString listeTaill = data::CommaText::encode(widths);
    const QString listePosit = data::CommaText::encode(positions);
    checkListFits("ListeChamp", listeChamp);
    checkListFits("ListeTaill", listeTaill);
    checkListFits("ListePosit", listePosit);

    // From the row as loaded: what this window did not change stays out of
    // the update, and what it changed is written only if it still holds its
    // loaded value (else the save fails with a message naming the definition).
    if (FLoadedRow.isEmpty())
        TableReport->edit();
    else
        TableReport->editAsRead(FLoadedRow);
    auto f = [this](const char* name) { return TableReport->fieldByName(QLatin1String(name)); };
    f("Titre")->setAsString(TitreRapport->text());
    f("Portrait")->setAsBoolean(Port->isChecked());
    f("Grille")->setAsBoolean(Quadrillage->isChecked());
    f("LigneWrap")->setAsBoolean(LignVariable->isChecked());
    const page::PageValues& values = Report->values();
    f("MargeG")->setAsFloat(values.leftMargin());
    f("MargeD")->setAsFloat(values.rightMargin());
    f("MargeH")->setAsFloat(values.topMargin());
    const QFont font = DbGrid->dataFont();
    f("PoliceName")->setAsString(font.family());
    f("PoliceTail")->setAsInteger(pointSizeOf(font));

    f("ListeChamp")->setAsString(listeChamp);
    f("ListeTaill")->setAsString(listeTaill);
    f("ListePosit")->setAsString(listePosit);
    TableReport->post();
    FChamp = names;
    FChampWidth = widths;
    FChampPosition = positions;
    FLoadedRow = TableReport->currentRow();
    return true;
}

void TMainReportForm::refreshCatalogue()
{
    // The catalogue holds its rows from its last reading: read them again so
    // that it shows, and a copy copies, the layout just saved. The current
    // definition stays current. A catalogue being edited is left alone.
    db::Table* catalogue = m_dataRep.ReportSystem;
    if (catalogue && catalogue->isActive() && catalogue->state() == db::Dataset::State::Browse)
        catalogue->refresh();
}

void TMainReportForm::SaveReportClick(QObject*)
{
    SaveRapport();
    // The design exported is the report as it would print now.
    copyLayoutToGridPrint(*this);
    GridPrint->SaveReport(GridReport::designBasePath());
    FChange = false;
}

void TMainReportForm::SaveQuestion()
{
    if (!FChange || FID == 0)
        return;
    if (common::dialogs().confirm(QStringLiteral("Enregistrer le format du rapport ?")))
        SaveRapport();
}

} // namespace layout
