#include "layout/MainReport.h"

namespace layout {

void TMainReportForm::BtnPreviewClick(QObject*)
{
}

void TMainReportForm::CreateGridPrint()
{
}

} // namespace layout
