#pragma once
#include <QVariant>

namespace report {

// True for the integer and floating-point kinds a row value may come as.
inline bool isNumeric(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// A numeric value as a double; the common kinds read directly rather than
// through the generic conversion (a page reads hundreds of them).
inline double numberOf(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
        return *static_cast<const double*>(v.constData());
    case QMetaType::Int:
        return *static_cast<const int*>(v.constData());
    case QMetaType::LongLong:
        return double(*static_cast<const qlonglong*>(v.constData()));
    default:
        return v.toDouble();
    }
}

// A number, a date or a time: a figure, printed whole or not at all.
inline bool isFigure(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return true;
    default:
        return isNumeric(v);
    }
}

} // namespace report
