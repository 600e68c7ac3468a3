#pragma once
#include <QString>
#include <cstdint>

namespace common {

// Guarded integer arithmetic: results are computed in 64 bits and must fit a
// signed 32-bit integer, else RangeError. Nothing here ever wraps.

// Nearest integer, an exact half going to the even neighbour (2.5 -> 2,
// 3.5 -> 4, -2.5 -> -2). NaN, infinities and values outside int32 raise RangeError.
int R(double value);

// A 64-bit value narrowed to int32, or RangeError.
int toInt32(std::int64_t value);

int checkedAdd(std::int64_t a, std::int64_t b);
int checkedSub(std::int64_t a, std::int64_t b);
int checkedMul(std::int64_t a, std::int64_t b);

// Half of an integer size, the remainder dropped (toward zero).
constexpr int half(int size) { return size / 2; }

// Decimal text to int32: optional sign then digits, surrounding blanks
// allowed; "$1F" hexadecimal is accepted as the run-time library did.
// Anything else (empty text included) raises ConvertError with
// "'<text>' n'est pas une valeur entière correcte".
int StrToInt(const QString& text);

// As StrToInt, but gives false instead of raising.
bool tryStrToInt(const QString& text, int& out);

} // namespace common
