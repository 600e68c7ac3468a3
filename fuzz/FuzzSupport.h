#pragma once
#include <QString>

#include <cstddef>
#include <cstdint>

namespace fuzz {

// Creates the Qt application object once (offscreen platform, French
// separators), as fonts and the locale settings need one.
void startApplication();

// The fuzzer's bytes read as UTF-8 text.
QString text(const std::uint8_t* data, std::size_t size);

// Stops the run with a message when a property that must hold does not.
[[noreturn]] void broken(const char* what, const QString& detail);

} // namespace fuzz
