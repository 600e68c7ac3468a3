#pragma once
#include <QString>

namespace db {

// The data type of a result column, as the windows test it (floating point,
// 16/32-bit integer, boolean...).
enum class FieldType {
    Unknown,
    String,
    SmallInt,
    Integer,
    LargeInt,
    Float,
    Decimal,   // exact numeric (decimal, numeric, money)
    Boolean,
    DateTime,
    Date,
    Time,
    Memo,      // unlimited text
    Blob,
};

// Describes a column that a dataset declares before it opens (a persistent
// field): the dataset checks at open that the result has it with a
// compatible type, and `size` (characters) is the width texts are cut to.
struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0;              // declared text width in characters; 0 = none
    bool readOnly = false;
    bool autoIncrement = false;
};

QString fieldTypeName(FieldType type);
bool isIntegerType(FieldType type);
bool isNumericType(FieldType type);   // integers, floats and decimals

} // namespace db
