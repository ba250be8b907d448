// Picking 500 indicators "Дополнить" into one side row of a table of 10 instance sheets,
// against inserting the same rows with the workbook's own row insertion alone.
#include "BenchSupport.h"
#include "table/IdentModel.h"
#include "table/InitialWorkbook.h"
#include "table/InstanceSheets.h"
#include "table/pick/Placement.h"
#include "core/Prompter.h"
#include "table/TableRef.h"
#include "core/db/TdmMSSQL.h"
#include "book/model/Workbook.h"

#include <QCoreApplication>

#include <memory>

namespace {

// The baseline inserts kEntries − 1 = 499 rows below row 102, so together with the picked side row
// the table grows by 500 lines.
constexpr int kEntries = 500;

// Sheets 1 … 10 get rows 101 … 400 with text in column 2 and numbers in columns 3 … 22. For
// example, sheet 2, row 101, column 3 holds 50.5 + 3 + 2 = 55.5. Undo is enabled only after
// filling, so the fill itself is never recorded.
void fill(Workbook& book) {
    InitialWorkbook::build(book);
    for (int i = 0; i < 9; ++i)
        book.insertSheet(1);
    book.beginUpdate();
    for (int s = 1; s <= 10; ++s)
        for (int r = 101; r <= 400; ++r) {
            book.setText(s, r, 2, QStringLiteral("Строка %1").arg(r));
            for (int c = 3; c <= 22; ++c)
                book.setNumber(s, r, c, r * 0.5 + c + s);
        }
    // Sheet 11 holds only the row numbers; the baseline's loop stops at sheetCount() − 1 and does
    // not insert into it.
    for (int r = 101; r <= 400; ++r)
        book.setNumber(11, r, 4, r);
    book.endUpdate();
    book.undoStack().setEnabled(true);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    TdmMSSQL dm(AppPrompter()); // the side placement reaches no database
    QList<PickedEntry> entries;
    for (int i = 1; i <= kEntries; ++i) {
        PickedEntry e;
        e.code = i;
        e.shown = PickedEntry::displayedCode(i, {});
        e.name = QStringLiteral("Показатель %1").arg(i);
        entries << e;
    }

    // Building the table is common to both and left out of the timings.
    std::unique_ptr<Workbook> book;
    auto build = [&] {
        book.reset();
        book = std::make_unique<Workbook>();
        fill(*book);
    };
    const double rowsOnly = bestMs(5, build, [&] {
        book->undoStack().begin(QStringLiteral("Вставка"));
        book->beginUpdate();
        for (int s = 1; s <= book->sheetCount() - 1; ++s)
            book->insertRows(s, 102, kEntries - 1);
        book->endUpdate();
        book->undoStack().end();
    });
    const double placed = bestMs(5, build, [&] {
        IdentModel model(*book, AppPrompter());
        TableRef table;
        InstanceSheets sheets(dm, model, AppPrompter(), table);
        Placement placement(model, AppPrompter(), sheets);
        // Complete mode places all 500 entries starting from side row 101, filling the
        // shown-indicator slot.
        PlacementRequest q;
        q.mode = PlacementMode::Complete;
        q.line = 101;
        q.slot = Slot::IndicatorShown;
        q.entries = entries;
        placement.place(q);
    });
    // Placement may take at most three times the row insertion alone.
    report("pick_500_indicators_extend", placed, "ms", 3 * rowsOnly);
    return 0;
}
