/*
 * Classifies a right click into a picker and a placement target. In side mode the column picks the
 * slot; in header mode the row below the header does; in title mode the title row does. A cell
 * that matches none of these leaves the picker at None.
 */
#include "table/pick/PickClick.h"

#include "table/IdentModel.h"
#include "core/Prompter.h"

#include "book/model/Workbook.h"

using namespace TableLayout;

namespace {

// Any slot not listed here (codes, types, level and the rest) opens no picker.
PickClick::Picker pickerOfSlot(Slot s) {
    switch (s) {
    case Slot::IndicatorShown:
    case Slot::Attr1Shown:
    case Slot::Attr2Shown:
        return PickClick::Indicators;
    case Slot::PeriodStart:
    case Slot::PeriodEnd:
        return PickClick::Periods;
    case Slot::Object:
    case Slot::Cut1:
    case Slot::Cut2:
    case Slot::Cut3:
    case Slot::Cut4:
        return PickClick::ObjectDirectories;
    default:
        return PickClick::None;
    }
}

} // namespace

PickClick PickClick::classify(const IdentModel& model, IdentMode mode, int sheet, int row, int col,
                              Prompter& prompter) {
    PickClick click;
    const int H = model.lastHeaderRow();
    PlacementRequest& t = click.target;
    t.region = mode;
    if (mode == IdentMode::Side && sheet == model.rowIdentSheet() && row > H) {
        // Side slots are numbered from 1 starting at column 3: column 3 is slot 1.
        const int s = col - 2;
        if (s < 1 || s > kSlotCount)
            return click;
        t.slot = Slot(s);
        t.line = row;
        click.picker = pickerOfSlot(t.slot);
    } else if (mode == IdentMode::Header && sheet == model.colIdentSheet() &&
               col >= kFirstDataCol) {
        // Header slots start on the row after the last header row: row H + 1 is slot 1.
        const int s = row - H;
        if (s < 1 || s > kSlotCount)
            return click;
        t.slot = Slot(s);
        t.line = col;
        click.picker = pickerOfSlot(t.slot);
    } else if (mode == IdentMode::Title && model.isInstanceSheet(sheet) &&
               (col == kTitleValueCol || col == kTitleExtraCol)) {
        // Only the rows from the indicator to the period end count, and the level row between them
        // is excluded.
        if (row < int(TitleRow::Indicator) || row > int(TitleRow::PeriodEnd) ||
            row == int(TitleRow::Level))
            return click;
        t.titleRow = TitleRow(row);
        // The title rows go in order: up to Attr2 they are indicator rows, from PeriodStart on
        // they are periods, and those in between are objects and cuts.
        if (row <= int(TitleRow::Attr2))
            click.picker = Indicators;
        else if (row >= int(TitleRow::PeriodStart))
            click.picker = Periods;
        else
            click.picker = ObjectDirectories;
        // On a title of kind "Показатель", an attribute can be picked only after a non-zero
        // indicator code is set.
        if ((t.titleRow == TitleRow::Attr1 || t.titleRow == TitleRow::Attr2) &&
            model.titleKind(sheet).trimmed() == QStringLiteral("Показатель") &&
            model.titleCode(sheet, TitleRow::Indicator) == 0) {
            prompter.error(noIndicator());
            click.picker = None;
        }
    }
    return click;
}
