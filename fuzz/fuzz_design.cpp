// The design-file loader: any bytes either give a design or raise the
// loader's French error. A loaded design's pictures format some values and
// its group expression compiles against its columns, as the engine does.
#include "FuzzSupport.h"

#include "common/Errors.h"
#include "common/NumberPicture.h"
#include "report/Design.h"
#include "report/Expression.h"
#include "report/Page.h"
#include "report/ReportEngine.h"
#include "report/RowSource.h"

#include <limits>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    report::Design design;
    try {
        design = report::parseDesign(
            QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)),
            QStringLiteral("/tmp/fuzz.tbr"));
    } catch (const common::Error&) {
        return 0;
    }
    const double values[] = {0.0, -1234.5, 1e300, std::numeric_limits<double>::quiet_NaN()};
    QStringList fields;
    for (const report::ReportColumn& c : design.columns) {
        fields << c.fieldName;
        for (double v : values) {
            common::formatPicture(v, c.totalMask);
            c.format.format(v, QString());
        }
        c.format.format(true, QString());
    }
    try {
        report::Expression::compile(design.settings.groupExpression, fields);
    } catch (const report::ExpressionError&) {
    }

    // The design laid out on a few rows: its first pages, as the preview shows them.
    report::MemoryRowSource rows({"VILLE", "MONTANT", "ACTIF", "PRIX"},
                                 {{"Lyon", 12.5, true, 3.0}, {"Lyon", -4.0, false, 1e300}, {"Paris", 0.0, true, QVariant()}});
    report::ReportEngine engine;
    engine.setSettings(design.settings);
    engine.setColumns(design.columns);
    engine.setRows(&rows);
    engine.setPrintDate(QDate(2024, 1, 2));
    try {
        for (int i = 0; i < 3 && i < engine.pageCount(); ++i)
            engine.page(i);
    } catch (const common::Error&) {
    }
    return 0;
}
