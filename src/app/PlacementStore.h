#pragma once
#include <QString>
#include <optional>

class QWidget;

namespace app {

// Where the main window's placement lives: the current user's key
// Software\Brovalinthe\<ApplicationCode>\<program file name>, one section
// (subkey) per window, one string value per measure.
//
// On Windows this is the registry (HKEY_CURRENT_USER). Elsewhere it is a tree
// of folders of our own under a per-user root, one folder per key level; a
// section's values are kept in the file "values.reg" of its folder, one line
// per value in the registry's export form ("Top"="120" for a string,
// "Top"=dword:00000078 for a number), and value names are matched without
// regard to letter case, as the registry does.
struct PlacementStoreLocation {
    QString root;            // the per-user root folder (not used on Windows)
    QString programFileName; // the running program's file name, no folder
};

// The location in force: by default the user's configuration folder and the
// running program's file name. Tests point it elsewhere.
PlacementStoreLocation placementStoreLocation();
void setPlacementStoreLocation(const PlacementStoreLocation& location);
void resetPlacementStoreLocation();

// The key path, levels joined by backslashes:
// "Software\Brovalinthe\XX\Tabulon".
QString placementKeyPath();

// Stores `text` as the string value `name` of `section`, creating the key and
// the section when missing and replacing any former value.
void WriteSetting(const QString& section, const QString& name, const QString& text);

// The string value `name` of `section`, or `defaultText` when the section or
// the value is missing. Creates the key's missing levels, never the section.
// A value of another type than a string raises
// "Type de données incorrect pour '<name>'".
QString ReadSetting(const QString& section, const QString& name, const QString& defaultText);
// The same, with no value for a missing section or value.
std::optional<QString> readStoredSetting(const QString& section, const QString& name);

// Writes the window's top, left, outer width and outer height under its
// object name, in that order ("Top", "left", "Width", "Height").
void SaveWindowPlacement(QWidget* window);

// Reads and applies the four measures in the same order, each at once. A text
// that is not an integer stops with "'<text>' n'est pas une valeur entière
// correcte": what was applied before stays.
void RestoreWindowPlacement(QWidget* window);

} // namespace app
