#pragma once

#include <QString>

class Prompter;

// An installed program started by a user who has no Zemrak.INI yet offers the demo: both
// databases with demo data and identified tables, created in the user's data folder, and a
// Zemrak.INI pointing at them. "Нет" leaves the settings empty, so the connection dialog
// asks for the databases (e.g. on a server). Nothing is asked when the INI exists.
// A demo that cannot be made is said and leaves nothing behind.
void OfferDemoOnFirstStart(Prompter& prompter, const QString& configPath,
                           const QString& dataFolder);
