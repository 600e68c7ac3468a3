#include "layout/MainReport.h"

namespace layout {

void TMainReportForm::LoadRapport()
{
}

void TMainReportForm::SaveRapport()
{
}

void TMainReportForm::SaveReportClick(QObject*)
{
}

void TMainReportForm::SaveQuestion()
{
}

} // namespace layout
