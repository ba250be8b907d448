#pragma once

#include "table/PlacementMode.h"

// The settings of the options dialog "Опции идентификации". The program keeps one set;
// the pickers read it as well as the slot entry.
struct IdentOptions {
    // "Перенос наименования из справочника": "Да" (true) or "Нет".
    bool transferNames = true;
    PlacementMode identMode = PlacementMode::Put;
    // " Видимые параметры ".
    bool showIndicators = true;
    bool showObjects = true;
    bool showPeriods = true;
    // "Показывать опции в каждой операции идентификации".
    bool showEachTime = true;
};

IdentOptions& CurrentIdentOptions();
