#pragma once
// A layout window over a small in-memory table, as the benchmark and the
// snapshot use it: no database is opened.
#include <QString>
#include <memory>

class QStandardItemModel;

namespace data {
class TDataRep;
}
namespace layout {
class TMainReportForm;
}

struct SampleWindow {
    SampleWindow(int columns, int rows);
    ~SampleWindow();

    std::unique_ptr<data::TDataRep> dataRep;
    std::unique_ptr<QStandardItemModel> model;
    std::unique_ptr<layout::TMainReportForm> form;
};
