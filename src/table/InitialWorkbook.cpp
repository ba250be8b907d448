/*
 * Builds a new table workbook of three sheets: one instance sheet, the row identification sheet
 * (2) and the column identification sheet (3). Every sheet gets the same font, options and hidden
 * rows. The layout cell is set to one title row and one header row, and readGeometry runs before
 * colSlotRow or firstBodyRow are used. All changes sit between beginUpdate and endUpdate, and the
 * book ends up marked unmodified.
 */
#include "table/InitialWorkbook.h"

#include "table/IdentModel.h"
#include "core/Prompter.h"
#include "book/model/Workbook.h"

using namespace TableLayout;

namespace {

constexpr quint32 kSilver = 0xC0C0C0;
constexpr quint32 kBlue = 0x0000FF;
constexpr int kCyrillic = 204;

void prepareSheet(Sheet& s) {
    s.setDefaultFont(
        CellFont{QStringLiteral("Times New Roman"), 10, false, false, false, 0, kCyrillic});
    SheetOptions o = s.options();
    o.showZeros = false;
    o.showRowHeadings = true;
    o.showColHeadings = true;
    o.frozenRows = 0;
    o.frozenCols = 0;
    s.setOptions(o);
    s.setMaxCol(kColumnCount);
    s.setColHidden(kSettingsCol, true);
    // Every row above kLastTitleRow starts hidden; the row identification sheet later shows its
    // title row again.
    for (int r = 1; r < kLastTitleRow; ++r)
        s.setRowHidden(r, true);
    // Widths are given in 256ths of a character.
    s.setColWidth(kSideCol, kSideWidthChars * 256);
    s.setRowHeading(kFirstHeaderRow, QStringLiteral("---"));
}

void writeSheetTitle(Workbook& book, int sheet, const QString& title) {
    book.setText(sheet, kFirstTitleRow, kSideCol, title);
    book.setFormat(sheet, CellRange::cell(kFirstTitleRow, kSideCol), [](CellFormat& f) {
        f.font.size = 12;
        f.font.color = kBlue;
    });
}

void captionStyle(CellFormat& f) {
    f.pattern = 1;
    f.patternFg = kSilver;
    f.wordWrap = true;
}

} // namespace

namespace InitialWorkbook {

void build(Workbook& book) {
    book.reset(3);
    book.beginUpdate();
    for (int i = 1; i <= 3; ++i)
        prepareSheet(book.sheet(i));
    IdentModel model(book, AppPrompter());
    // Writes field 1 (title rows) and field 7 (header rows) as 1, giving "1     1    ".
    book.setText(1, kLayoutRow, kLayoutCol,
                 IdentModel::withLayoutField(IdentModel::withLayoutField({}, 1, 1), 7, 1));
    model.readGeometry();

    const int rowSheet = model.rowIdentSheet();
    // The ten settings take consecutive rows starting at the ShowZeros row.
    const int defaults[] = {0, 0, 0, 0, 0, 0, 1, 1, 2, 0};
    for (int i = 0; i < 10; ++i)
        book.setNumber(rowSheet, int(Setting::ShowZeros) + i, kSettingsCol, defaults[i]);

    Sheet& rows = book.sheet(rowSheet);
    rows.setRowHidden(kFirstHeaderRow, true);
    rows.setRowHidden(kFirstTitleRow, false);
    writeSheetTitle(book, rowSheet, QStringLiteral("Идентификация боковика таблицы"));
    for (int i = 1; i <= kCaptionedSlots; ++i) {
        const int col = rowSlotColumn(Slot(i));
        book.setText(rowSheet, kLastTitleRow, col, IdentModel::rowSlotCaption(Slot(i)));
        rows.setColWidth(col, kSlotWidthChars * 256);
    }
    // All kSlotCount slot columns are checked, not just the captioned ones, so code and type
    // columns start hidden.
    for (int i = 1; i <= kSlotCount; ++i)
        rows.setColHidden(rowSlotColumn(Slot(i)), !IdentModel::slotShown(Slot(i)));
    book.setFormat(rowSheet,
                   CellRange(kLastTitleRow, rowSlotColumn(Slot(1)), kLastTitleRow,
                             rowSlotColumn(Slot(kCaptionedSlots))),
                   captionStyle);
    // The double height lets the two-line "\r\n" captions show in full.
    rows.setRowHeight(kLastTitleRow, 2 * rows.defaultRowHeight());

    const int colSheet = model.colIdentSheet();
    writeSheetTitle(book, colSheet, QStringLiteral("Идентификация шапки таблицы"));
    // Captions go down the side column at lastHeaderRow + slot, which is why readGeometry ran
    // first.
    for (int i = 1; i <= kCaptionedSlots; ++i)
        book.setText(colSheet, model.colSlotRow(Slot(i)), kSideCol,
                     IdentModel::colSlotCaption(Slot(i)));
    book.setFormat(colSheet,
                   CellRange(model.colSlotRow(Slot(1)), kSideCol,
                             model.colSlotRow(Slot(kCaptionedSlots)), kSideCol),
                   captionStyle);

    Sheet& first = book.sheet(1);
    SheetOptions o = first.options();
    o.activeRow = model.firstBodyRow();
    o.activeCol = kFirstDataCol;
    o.selection = CellRange::cell(o.activeRow, o.activeCol);
    first.setOptions(o);
    book.setActiveSheet(1);
    book.endUpdate();
    // Cleared last, so the freshly built book does not count as edited.
    book.setModified(false);
}

} // namespace InitialWorkbook
