/*
 * Supplies the report's default settings: the page size as printed under the chosen orientation, a
 * font helper built on the application font, and the constructor that fills every band with the
 * default layout. Callers change fields afterwards; nothing here is recomputed later.
 */
#include "report/ReportSettings.h"

#include "common/AppCode.h"

#include <QGuiApplication>

namespace report {

double PageSetup::pageWidth() const
{
    // Landscape swaps the sheet's sides, so A4 (210 by 297 mm) prints 297 mm wide and 210 mm high.
    return orientation == Orientation::Portrait ? width : length;
}

double PageSetup::pageHeight() const
{
    return orientation == Orientation::Portrait ? length : width;
}

QFont defaultFont(int pixelHeight, bool bold)
{
    // Only the pixel size and the weight are changed, so the family and other attributes follow
    // the environment's font.
    QFont font = QGuiApplication::font();
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

ReportSettings::ReportSettings()
{
    auto& header = bands.pageHeader;
    header.visible = BandVisibility::Shown;
    // The page header's left slot prints the application code and " : ", followed by the page
    // number.
    header.left = {common::ApplicationCode() + QStringLiteral(" : "), SystemData::PageNumber};
    header.right = {QStringLiteral("Le : "), SystemData::Date};
    header.font = defaultFont(12);
    header.extend = 2;

    auto& title = bands.pageTitle;
    title.visible = BandVisibility::Auto;
    title.center = {QString(), SystemData::ReportTitle};
    title.font = defaultFont(13, true);
    title.extend = 10;
    title.indent = 10;
    title.border = BandBorder::TopLine;

    bands.gridTitles.visible = BandVisibility::Auto;
    bands.gridColumns.visible = BandVisibility::Shown;
    bands.gridTotals.visible = BandVisibility::Auto;

    auto& group = bands.groupHeader;
    group.visible = BandVisibility::Auto;
    group.left = {QString(), SystemData::Expression};
    group.font = defaultFont(11, true);
    group.extend = 4;

    bands.groupTotals.visible = BandVisibility::Auto;
    bands.groupFooter.visible = BandVisibility::Hidden;
    bands.groupFooter.right = {QString(), SystemData::Expression};
    bands.pageFooter.visible = BandVisibility::Hidden;
    bands.pageFooter.indent = 4;
    // Every remaining band gets the 12 px regular font, including the hidden footers, so a footer
    // that is turned on later prints in that lettering; the header, title and group header keep
    // the fonts set above.
    for (BandSettings* band : {&bands.gridTitles, &bands.gridColumns, &bands.gridTotals,
                               &bands.groupTotals, &bands.groupFooter, &bands.pageFooter})
        band->font = defaultFont(12);
}

} // namespace report
