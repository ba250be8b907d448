#pragma once

#include "core/ZemrakConfig.h"

#include <QString>

// Process-wide values that the start-up sets and every part of the program reads.
// A Zemrak.INI beside the executable makes a portable copy: its settings and data stay in
// the program folder. Otherwise (an installed program) they are kept per user:
// $XDG_CONFIG_HOME/zemrak/Zemrak.INI (~/.config/zemrak) and $XDG_DATA_HOME/zemrak
// (~/.local/share/zemrak).
struct SettingsPlaces {
    QString configPath;
    QString dataFolder;
    bool portable = false;
};
SettingsPlaces SettingsPlacesFor(const QString& programFolder);

namespace AppContext {

// The folder of the executable; tests point it at a temporary folder.
QString programFolder();
void setProgramFolder(const QString& folder);

// Zemrak.INI and the data folder (demo databases, MEDCTAT) of the running program: see
// SettingsPlacesFor. A folder set by setProgramFolder holds both.
QString configPath();
QString dataFolder();
QString helpFilePath();  // Zemrakh.hlp in the program folder
QString medstatFolder(); // the MEDCTAT sub-folder of the data folder

ConnectionSettings& settings();

// Cleared by any start-up step that decides the program must not run.
bool continueStartup();
void setContinueStartup(bool value);

// The desktop's date separator, remembered when the main window is created and
// before the program switches its own separator to '/'. Period bounds read back
// from date cells are split by it.
QChar systemDateSeparator();
void setSystemDateSeparator(QChar separator);
// Takes the separator from the default locale's short date format ("." in Russian).
void rememberSystemDateSeparator();
// The separator the program itself writes periods with ("3/2004").
QChar dateSeparator();

} // namespace AppContext
