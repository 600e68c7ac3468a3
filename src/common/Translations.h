#pragma once

namespace common {

// Loads Qt's own French texts (standard buttons, the file, font, print and
// message dialogs) into the running application, from the Qt translations
// installed with the system. Call once, before any window is built.
// Returns false when they are not installed: Qt then speaks English.
bool installQtFrenchTranslations();

} // namespace common
