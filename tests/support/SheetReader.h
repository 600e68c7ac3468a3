#pragma once
#include <QJsonObject>
#include <QString>

namespace fixtures {

// The first sheet of an .xlsx file as openpyxl reads it:
// {"name": <sheet name>, "rows": [[kind, value, number_format, bold], ...]}
// with kind "" (empty), "s" (text), "n" (number), "d" (date or time, value
// in ISO form) or "b" (boolean). An empty object when it cannot be read
// (openpyxl's complaint goes to the test's log).
QJsonObject readSheet(const QString& path);

} // namespace fixtures
