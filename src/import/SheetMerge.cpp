/*
 * Merges the first sheet of a saved table file into the table. A file whose title names an object
 * goes to the instance sheet with the same object and cuts, with a question before overwriting.
 * When no sheet matches and the user agrees, a new sheet is inserted and gets the file's title
 * lines, title block and body. An unidentified file goes into the active instance sheet once the
 * user agrees. Each copy is one undo step named kStepText, held by an UndoStep for the rest of its
 * function.
 */
#include "import/SheetMerge.h"

#include "table/IdentModel.h"
#include "import/ImportPlacement.h"
#include "table/InstanceSheets.h"
#include "core/Prompter.h"
#include "book/model/UndoStep.h"
#include "book/model/Workbook.h"

#include <algorithm>

using namespace TableLayout;

namespace SheetMerge {

const char* notFoundQuestion() {
    return "Объект не найден в списке листов.\r\nДобавить новый лист ?";
}

const char* unidentifiedQuestion() {
    return "Входной отчет не идентифицирован.\r\nПеренести данные в текущий лист ?";
}

const char* overwriteQuestion() {
    return "Лист \"%1\" уже содержит данные.\r\nЗаменить их данными из файла ?";
}

namespace {

// Title rows Kind through PeriodEnd are copied together into a new sheet, so a kind is never
// separated from the object it names.
constexpr int kTitleBlockFirst = int(TitleRow::Kind);
constexpr int kTitleBlockLast = int(TitleRow::PeriodEnd);

// The body of the saved sheet: the rows below its own header, as its layout cell says
// (a file without one is taken to have the table's header).
struct FileBody {
    int firstRow = 0;
    int lastRow = 0;
    int lastCol = 0;
    // Empty when no rows lie below the header or no column reaches the side column.
    bool empty() const { return lastRow < firstRow || lastCol < kSideCol; }
};

FileBody bodyOf(const Sheet& from, const IdentModel& table) {
    // Field 7 of the file's layout cell is its header row count. With 3 the body starts 4 rows
    // below the last title row; with 0 the table's own header count is used.
    const int header = IdentModel::layoutField(from.text(kLayoutRow, kLayoutCol), 7);
    FileBody b;
    b.firstRow = kLastTitleRow + (header > 0 ? header : table.headerRows()) + 1;
    b.lastRow = from.lastRow();
    b.lastCol = from.lastCol();
    return b;
}

bool identifiedByObject(const Sheet& from) {
    // Identified only when the kind reads "Объект" and the object code is a nonzero number.
    const CellValue code = from.value(int(TitleRow::Object), kTitleValueCol);
    return from.text(int(TitleRow::Kind), kTitleValueCol).trimmed() == QStringLiteral("Объект") &&
           code.type == CellValue::Number && code.number != 0;
}

// The sheet named by the same object and the same cuts (a blank reads as 0).
int sheetOfObject(const IdentModel& table, const Sheet& from) {
    for (int s = 1; s <= table.instanceCount(); ++s) {
        const Sheet& sheet = table.book().sheet(s);
        bool same = true;
        // Rows Object through Cut4 must agree in both the value and extra columns. The first
        // matching sheet wins.
        for (int row = int(TitleRow::Object); same && row <= int(TitleRow::Cut4); ++row)
            same = sheet.number(row, kTitleValueCol) == from.number(row, kTitleValueCol) &&
                   sheet.number(row, kTitleExtraCol) == from.number(row, kTitleExtraCol);
        if (same)
            return s;
    }
    return 0;
}

bool fits(const IdentModel& table, const FileBody& body, Prompter& prompter) {
    // The body keeps its height, starting at the table's first body row. An empty body always
    // fits.
    if (body.empty() || table.firstBodyRow() + body.lastRow - body.firstRow <= kMaxRows)
        return true;
    prompter.error(QStringLiteral("Ошибка при импорте: данные не помещаются в лист таблицы"));
    return false;
}

// The file's body into rows from the table's first body row on, columns from `firstCol`.
void copyBody(IdentModel& table, const Workbook& file, const FileBody& body, int sheet,
              int firstCol) {
    if (body.empty())
        return;
    // Columns stay as they are; rows move from the file's first body row to the table's.
    table.book().copyRange(file, 1, CellRange(body.firstRow, firstCol, body.lastRow, body.lastCol),
                           sheet, table.firstBodyRow(), firstCol);
}

bool overwrites(const IdentModel& table, const FileBody& body, int sheet) {
    if (body.empty())
        return false;
    const Sheet& s = table.book().sheet(sheet);
    const int first = table.firstBodyRow();
    // Only rows the body will cover are checked, and in each only data columns up to the body's
    // last column and the row's own last column.
    const int last = std::min(s.lastRow(), first + body.lastRow - body.firstRow);
    for (int r = first; r <= last; ++r)
        for (int c = kFirstDataCol; c <= std::min(body.lastCol, s.lastColInRow(r)); ++c)
            if (s.type(r, c) != 0)
                return true;
    return false;
}

const QString kStepText = QStringLiteral("Перенос листа из файла");

bool intoObjectSheet(IdentModel& table, const Workbook& file, const FileBody& body, int sheet,
                     Prompter& prompter) {
    Workbook& book = table.book();
    if (overwrites(table, body, sheet) &&
        !prompter.confirm(QString::fromUtf8(overwriteQuestion()).arg(book.sheet(sheet).name()),
                          Answer::No))
        return false;
    // The copy and the switch to the sheet fall into one undo step.
    UndoStep step(book, kStepText);
    copyBody(table, file, body, sheet, kFirstDataCol);
    book.setActiveSheet(sheet);
    return true;
}

bool intoNewSheet(IdentModel& table, const Workbook& file, const FileBody& body,
                  InstanceSheets& sheets) {
    Workbook& book = table.book();
    const Sheet& from = file.sheet(1);
    UndoStep step(book, kStepText);
    // The new sheet is filled as sheet 1 once it is inserted.
    book.setActiveSheet(1);
    if (!sheets.insertSheet())
        return false;
    // Title lines end at row 99: the layout and service rows above them stay the table's.
    const int firstTitle = table.firstShownTitleRow();
    if (from.lastCol() >= 1)
        book.copyRange(file, 1, CellRange(firstTitle, 1, kLastTitleRow, from.lastCol()), 1,
                       firstTitle, 1);
    // The title kind comes along with the object it names.
    book.copyRange(file, 1, CellRange(kTitleBlockFirst, 1, kTitleBlockLast, kTitleExtraCol), 1,
                   kTitleBlockFirst, 1);
    // A side the new sheet took from its neighbour stays; otherwise the file's side comes too.
    const Sheet& fresh = book.sheet(1);
    const int first = table.firstBodyRow();
    // The side counts as taken only when both the first and second body rows hold a side value.
    const bool sided = fresh.type(first, kSideCol) != 0 && fresh.type(first + 1, kSideCol) != 0;
    copyBody(table, file, body, 1, sided ? kFirstDataCol : kSideCol);
    return true;
}

} // namespace

bool merge(IdentModel& table, const Workbook& file, Prompter& prompter, InstanceSheets* sheets) {
    table.readGeometry();
    const Sheet& from = file.sheet(1);
    const FileBody body = bodyOf(from, table);
    if (!fits(table, body, prompter))
        return false;
    if (identifiedByObject(from)) {
        if (const int sheet = sheetOfObject(table, from))
            return intoObjectSheet(table, file, body, sheet, prompter);
        // No, Cancel, or no InstanceSheets given stops without any change.
        if (prompter.confirmOrCancel(QString::fromUtf8(notFoundQuestion())) != Answer::Yes ||
            !sheets)
            return false;
        return intoNewSheet(table, file, body, *sheets);
    }
    const int active = table.book().activeSheetIndex();
    // An unidentified file may only go into an instance sheet.
    if (!table.isInstanceSheet(active)) {
        prompter.error(QString::fromUtf8(ImportPlacement::identSheetRefusal()));
        return false;
    }
    if (prompter.confirmOrCancel(QString::fromUtf8(unidentifiedQuestion())) != Answer::Yes)
        return false;
    // No overwrite question follows; the answer above covers replacing the body.
    UndoStep step(table.book(), kStepText);
    copyBody(table, file, body, active, kFirstDataCol);
    return true;
}

} // namespace SheetMerge
