// The opening sequence shared by the main window's modify, preview and print
// buttons and by the command line's PDF export.
#include "layout/OpeningSequence.h"

#include "common/Dialogs.h"
#include "common/Errors.h"
#include "data/DataReport.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/Table.h"
#include "layout/DatasetRowSource.h"
#include "layout/GridReport.h"
#include "layout/LayoutGlobals.h"
#include "layout/MainReport.h"
#include "report/ReportEngine.h"

#include <QDir>
#include <QPdfWriter>
#include <QSaveFile>
#include <QToolButton>
#include <memory>

namespace layout {

namespace {

common::Error unwritable(const QString& path)
{
    return common::Error(QStringLiteral("Impossible d'écrire le fichier %1 : choisissez un dossier "
                                        "qui existe et où vous avez le droit d'écrire.")
                             .arg(QDir::toNativeSeparators(path)));
}

} // namespace

void openReport(data::TDataRep& dataRep, OpenMode mode, QWidget* parent, const QString& pdfPath)
{
    db::Table& catalogue = *dataRep.ReportSystem;
    if (!catalogue.isActive() || catalogue.eof())
        return;

    const auto form = std::make_unique<TMainReportForm>(dataRep, parent);
    form->Query->setFetchAll(mode != OpenMode::Modify);
    form->TableReport->setSql(
        {QStringLiteral("Select * from ParaReportSystem where ID=")
         + QString::number(catalogue.fieldByName(QStringLiteral("ID"))->asInteger())});
    CurrentReportName = catalogue.fieldByName(QStringLiteral("Nom"))->asString();
    form->LoadRapport();
    form->LoadColonnes();
    switch (mode) {
    case OpenMode::Modify:
        common::dialogs().execModal(*form);
        break;
    case OpenMode::Preview:
        form->BtnPreviewClick(form->BtnPreview);
        break;
    case OpenMode::Print:
        form->BtnPreviewClick(form->btnPrint);
        break;
    case OpenMode::Pdf:
        // What the preview shows, written to a file instead of a window.
        copyLayoutToGridPrint(*form);
        writeReportPdf(*form->GridPrint, form->Query, pdfPath);
        break;
    }
}

void writeReportPdf(const GridReport& gridPrint, db::Dataset* rows, const QString& path)
{
    DatasetRowSource source(rows);
    report::ReportEngine engine;
    engine.setSettings(gridPrint.settings);
    engine.setColumns(gridPrint.reportColumns());
    engine.setRows(&source);
    engine.prepare();   // report faults first, before any file is touched

    // QSaveFile writes beside the target and renames over it on commit; a
    // failure before the commit removes the temporary file and leaves an
    // existing file untouched.
    QSaveFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::WriteOnly))
        throw unwritable(path);
    {
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("Tabulon"));
        writer.setTitle(gridPrint.settings.title);
        engine.paintTo(writer);
    }
    if (!file.commit())
        throw unwritable(path);
}

} // namespace layout
