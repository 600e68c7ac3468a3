#pragma once
#include "db/FieldType.h"

#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

namespace data {

// Column names, types and widths of the two tables the program keeps in
// every database it connects to.
inline constexpr const char* ReportSystemTable = "ParaReportSystem";
inline constexpr const char* MpdTable = "ParaMPD";

// The 27 columns of ParaReportSystem, in table order (ID first, generated).
const std::vector<db::FieldDef>& paraReportSystemColumns();
// The 15 columns of ParaMPD, in table order (ID first, generated).
const std::vector<db::FieldDef>& paraMpdColumns();

// The values a new report definition gets, in the order they are set.
const std::vector<std::pair<QString, QVariant>>& newDefinitionValues();

// Dictionary type codes (Field_type).
namespace TypeCode {
inline const QString Char = QStringLiteral("C");      // char, varchar
inline const QString Number = QStringLiteral("N");    // int, float: summed in reports
inline const QString Date = QStringLiteral("D");      // datetime
inline const QString Logical = QStringLiteral("L");   // bit: printed centred
inline const QString Other = QStringLiteral("X");     // any other type
} // namespace TypeCode

// Comparison sign (Type_selection) of a type code: "=" for C and L, ">" for
// D and N, "" otherwise.
QString comparisonSign(const QString& typeCode);

// Type code of an SQL type name as INFORMATION_SCHEMA reports it (lower
// case, compared exactly).
QString typeCodeOf(const QString& sqlType);

} // namespace data
