#include "layout/MainReport.h"

namespace layout {

void TMainReportForm::LoadColonnes()
{
}

} // namespace layout
