#pragma once
#include <QIcon>
#include <QString>

namespace common {

// One of Tabulon's button pictures by name ("connect", "print", "close"...);
// the files are icons/<name>.svg. An unknown name gives a null icon.
QIcon icon(const QString& name);

} // namespace common
