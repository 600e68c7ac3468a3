#pragma once
#include <QString>

class QApplication;

namespace app {

// The look the program starts with.
inline const QString kDefaultStyleName = QStringLiteral("Windows11 Modern Light");

// Applies a visual style stored with the program: the Fusion style, a light
// palette and the style sheet ":/styles/<name without spaces>.qss". A style
// that is not stored raises common::Error and leaves the look unchanged.
void applyVisualStyle(QApplication& app, const QString& name);

} // namespace app
