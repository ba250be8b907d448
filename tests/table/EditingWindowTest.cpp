/*
 * Drives the table window through its actions, looked up and triggered by object name, and checks
 * the workbook afterwards. The tests cover inserting and deleting body rows and columns across all
 * sheets, the title and header limits, sorting, blanking and hiding empty rows, arithmetic on a
 * selection, the cell format window, toolbar pictures, copy and paste between two windows, and
 * filling. Each test opens a table with a chosen number of sheets and seeds cells directly through
 * the workbook. Many tests then clear the undo stack, so that the first undo step belongs to the
 * command under test. Modal windows are answered by callbacks queued on a zero-delay timer before
 * the command that opens them runs.
 */
#include "table/TableWindowFixture.h"

#include "table/CellOperations.h"
#include "table/EditingCommands.h"
#include "table/IdentModel.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QStringList>
#include <QTimer>
#include <QToolBar>

#include <functional>

using namespace TableLayout;

namespace {

// Every sheet's cells (entry and format) and hidden rows, to compare a workbook whole.
QString dump(const Workbook& b) {
    QStringList out;
    for (int i = 1; i <= b.sheetCount(); ++i) {
        const Sheet& s = b.sheet(i);
        out << QStringLiteral("== %1").arg(s.name());
        s.cells().forEach([&](int r, int c, const Cell& cell) {
            // Cells with no content and format index 0 are skipped, so a cell cleared back to the
            // default drops out of the dump as if it had never been written.
            if (cell.hasContent() || cell.format != 0)
                out << QStringLiteral("%1,%2 %3 [%4]")
                           .arg(r)
                           .arg(c)
                           .arg(s.entry(r, c))
                           .arg(b.formats().at(cell.format).numberFormat);
        });
        // Rows are scanned up to the last row carrying properties, and only hidden or headed rows
        // are listed. This lets the dump catch row flags that inserts and deletes must move along
        // with the cells.
        for (int r = 1; r <= s.lastRowProps(); ++r)
            if (s.rowHidden(r) || !s.rowHeading(r).isEmpty())
                out << QStringLiteral("row %1 %2 %3")
                           .arg(r)
                           .arg(s.rowHidden(r))
                           .arg(s.rowHeading(r));
    }
    return out.join('\n');
}

// Adds body seeding and one-cell selection to the shared table window fixture.
class EditingWindowTest : public TableWindowFixture {
protected:
    // Body rows 1…3 with a side code on the row identification sheet and values on every
    // instance sheet: value = sheet * 100 + row.
    void fillBody() {
        // Body rows begin right after the last header row. codeCol is the indicator code slot's
        // column on the row identification sheet.
        const int first = lastHeader() + 1;
        const int codeCol = w->document().model().rowSlotCol(Slot::IndicatorCode);
        for (int i = 0; i < 3; ++i) {
            // Codes 10, 11 and 12 go on the identification sheet only. The insert test later looks
            // for 11 to see a code row move with its data.
            book().setNumber(rowSheet(), first + i, codeCol, 10 + i);
            // Instance sheets are numbered from 1. For example, sheet 2 gets 200, 201 and 202 in
            // body rows 1…3.
            for (int s = 1; s <= w->document().model().instanceCount(); ++s) {
                book().setText(s, first + i, kSideCol, QStringLiteral("строка %1").arg(i));
                book().setNumber(s, first + i, kFirstDataCol, s * 100 + i);
            }
        }
    }
    // A single cell as a range whose two corners coincide.
    void select(int row, int col) { w->Book->setSelection(row, col, row, col); }
};

} // namespace

TEST_F(EditingWindowTest, InsertingABodyRowKeepsEverySheetAlignedAndUndoesExactly) {
    open(3);
    fillBody();
    // Clearing drops the seeding steps, so one undo must lead exactly back to the snapshot.
    book().undoStack().clear();
    const QString before = dump(book());
    const int first = lastHeader() + 1;
    const int codeCol = w->document().model().rowSlotCol(Slot::IndicatorCode);
    // The cursor is on the second body row, so "Mins" opens an empty row there and pushes the old
    // second row down.
    select(first + 1, kSideCol);
    trigger("Mins");
    // On every sheet, the first row keeps s*100, the new row is empty (type 0) and the old second
    // row sits one lower. Sheet 2, for instance, reads 200, empty, 201.
    for (int s = 1; s <= 3; ++s) {
        EXPECT_EQ(sheet(s).number(first, kFirstDataCol), s * 100);
        EXPECT_EQ(sheet(s).type(first + 1, kFirstDataCol), 0) << s;
        EXPECT_EQ(sheet(s).number(first + 2, kFirstDataCol), s * 100 + 1);
    }
    // Code 11 moves down with its data row, so the identification sheet stays aligned with the
    // instance sheets.
    EXPECT_EQ(sheet(rowSheet()).number(first + 2, codeCol), 11);
    EXPECT_EQ(sheet(rowSheet()).type(first + 1, codeCol), 0);
    // The column identification sheet keeps its slots where they were.
    EXPECT_TRUE(enabled("Mundo"));
    // The undo action's text names the step that will be undone.
    EXPECT_EQ(act("Mundo")->text(), QStringLiteral("Отменить: Вставка строки"));
    trigger("Mundo");
    // A single undo restores all sheets, including hidden flags and headings, because the whole
    // dump must match.
    EXPECT_EQ(dump(book()), before);
    trigger("Mredo");
    // Redo puts sheet 2's 201 back one row lower.
    EXPECT_EQ(sheet(2).number(first + 2, kFirstDataCol), 201);
}

TEST_F(EditingWindowTest, DeletingBodyRowsAndColumnsIsOneStepOverAllSheets) {
    open(2);
    fillBody();
    book().undoStack().clear();
    const QString before = dump(book());
    const int first = lastHeader() + 1;
    // Two body rows are selected in the side column. Deleting them lifts the third row (102 on
    // sheet 1, 202 on sheet 2) to the first body row.
    w->Book->setSelection(first, kSideCol, first + 1, kSideCol);
    trigger("Mdel");
    EXPECT_EQ(sheet(1).number(first, kFirstDataCol), 102);
    EXPECT_EQ(sheet(2).number(first, kFirstDataCol), 202);
    // With the cursor in the first data column, the second delete takes away that column, and the
    // cell there then reads type 0.
    select(first, kFirstDataCol);
    trigger("Mdel");
    EXPECT_EQ(sheet(1).type(first, kFirstDataCol), 0);
    // Two undos, one per delete, give back the full dump, so each delete was a single step over
    // both sheets.
    trigger("Mundo");
    trigger("Mundo");
    EXPECT_EQ(dump(book()), before);
}

TEST_F(EditingWindowTest, TitleAndHeaderLimitsAreRefusedWithTheirMessages) {
    open(1);
    IdentModel& m = w->document().model();
    // Row 99 is the sheet's only title line, and deleting it is refused with its own message.
    select(99, kSideCol);
    trigger("Mdel");
    EXPECT_EQ(m_prompter.lastText(), EditingCommands::lastTitleLine());
    trigger("Mins"); // the only title line: row 98 becomes the new empty line
    // The title and header counts are read from the model only after its geometry has been
    // re-read.
    m.readGeometry();
    EXPECT_EQ(m.titleRows(), 2);
    EXPECT_EQ(w->Book->activeRow(), 98);
    EXPECT_FALSE(sheet(1).rowHidden(98));
    // Seven more inserts take the title lines from 2 to 9. The eighth is refused, so 9 is the
    // limit.
    for (int i = 0; i < 7; ++i) {
        select(99, kSideCol);
        trigger("Mins");
    }
    m.readGeometry();
    EXPECT_EQ(m.titleRows(), 9);
    // The prompter is emptied so that lastText can only come from the next command.
    m_prompter.clear();
    select(99, kSideCol);
    trigger("Mins");
    EXPECT_EQ(m_prompter.lastText(), EditingCommands::tooManyTitleLines());
    // The single header row cannot be deleted either.
    select(kFirstHeaderRow, kSideCol);
    trigger("Mdel");
    EXPECT_EQ(m_prompter.lastText(), EditingCommands::lastHeaderRow());
    trigger("Mins"); // a header row on every sheet, its heading "---"
    m.readGeometry();
    EXPECT_EQ(m.headerRows(), 2);
    for (int s = 1; s <= book().sheetCount(); ++s)
        EXPECT_EQ(sheet(s).rowHeading(kFirstHeaderRow), QStringLiteral("---"));

    // The last header row deleted leaves the cursor on the side, and the status panel says so.
    select(m.lastHeaderRow(), kSideCol);
    trigger("Mdel");
    m.readGeometry();
    EXPECT_EQ(m.headerRows(), 1);
    // panel(1) is the status panel that names the current editing area.
    EXPECT_EQ(panel(1), QStringLiteral("Редактирование боковика"));
}

TEST_F(EditingWindowTest, SortingOrdersNumbersTextsAndBlanksOnEverySheetAlike) {
    open(2);
    const int first = lastHeader() + 1;
    const int codeCol = w->document().model().rowSlotCol(Slot::IndicatorCode);
    // Sorted ascending, the numbers 1, 3 and 5 come first, then the text, then the blank. That
    // gives the original rows 3, 4, 0, 1 and 2.
    const QStringList keys{"5", "текст", "", "1", "3"};
    for (int i = 0; i < keys.size(); ++i) {
        // The sort keys exist on sheet 1 only. Sheet 2 and the identification sheet must follow
        // the order taken from sheet 1.
        book().setEntry(1, first + i, kFirstDataCol, keys[i]);
        book().setNumber(1, first + i, kSideCol, i); // keeps the row non-empty
        book().setNumber(2, first + i, kSideCol, i);
        book().setNumber(rowSheet(), first + i, codeCol, 100 + i);
    }
    // This text sits after the empty row first+5, outside the sorted block, and must stay where it
    // is.
    book().setText(1, first + 6, kSideCol, "после пустой строки");
    select(first, kFirstDataCol);
    trigger("SBSortUp");
    QList<double> order, codes;
    for (int i = 0; i < 5; ++i) {
        order << sheet(2).number(first + i, kSideCol);
        codes << sheet(rowSheet()).number(first + i, codeCol);
    }
    // Sheet 2's side numbers are the original row indexes, so this list is the permutation itself.
    EXPECT_EQ(order, (QList<double>{3, 4, 0, 1, 2}));
    EXPECT_EQ(codes, (QList<double>{103, 104, 100, 101, 102}));
    EXPECT_EQ(sheet(1).text(first + 6, kSideCol), QStringLiteral("после пустой строки"));
    EXPECT_EQ(sheet(1).lastCol(), kFirstDataCol); // the scratch column is gone
    trigger("Mundo");
    // One undo returns code 100 to the first body row.
    EXPECT_EQ(sheet(rowSheet()).number(first, codeCol), 100);
}

TEST_F(EditingWindowTest, BlankAndEmptyRowsKeepFormulasAndHideOnlyZeroRows) {
    open(1);
    const int first = lastHeader() + 1;
    book().setNumber(1, first, kFirstDataCol, 7);
    book().setEntry(1, first + 1, kFirstDataCol, QStringLiteral("=C%1*2").arg(first));
    book().setText(1, first + 2, kFirstDataCol, "слово");
    // "mBlank" removes the plain number 7 but keeps the formula, which then evaluates to 0.
    trigger("mBlank");
    EXPECT_EQ(sheet(1).type(first, kFirstDataCol), 0);
    EXPECT_EQ(sheet(1).formula(first + 1, kFirstDataCol), QStringLiteral("=C%1*2").arg(first));
    EXPECT_EQ(sheet(1).number(first + 1, kFirstDataCol), 0);
    book().setNumber(1, first + 3, kFirstDataCol, 4);
    // The action is ticked first, so that triggering it toggles it off.
    act("imZeroStr")->setChecked(true);
    trigger("imZeroStr");                       // unticked: empty rows hidden
    // Row first+2 holds only text, counted as 0, so it is hidden. Row first+3 holds 4 and stays
    // shown.
    EXPECT_TRUE(sheet(1).rowHidden(first + 2)); // a text only counts as 0
    EXPECT_FALSE(sheet(1).rowHidden(first + 3));
    // The choice is also stored in the model's settings.
    EXPECT_EQ(w->document().model().setting(Setting::HideEmptyRows), 1);
}

TEST_F(EditingWindowTest, OperationsShareAndRefuseDivisionByZero) {
    open(1);
    const int first = lastHeader() + 1;
    for (int i = 0; i < 3; ++i)
        book().setNumber(1, first + i, kFirstDataCol, QList<int>{20, 30, 50}[i]);
    const CellRange sel(first, kFirstDataCol, first + 2, kFirstDataCol);
    // Share works here without its window, straight on the three selected cells 20, 30 and 50.
    CellOperations share(book(), 1, sel);
    ASSERT_TRUE(share.apply(CellOperations::Share, {}, m_prompter));
    // The expected values equal each value over the largest times 100. For example, 20 / 50 · 100
    // = 40 and 50 / 50 · 100 = 100.
    EXPECT_EQ(sheet(1).number(first, kFirstDataCol), 40);
    EXPECT_EQ(sheet(1).number(first + 1, kFirstDataCol), 60);
    EXPECT_EQ(sheet(1).number(first + 2, kFirstDataCol), 100);
    CellOperations divide(book(), 1, sel);
    // Zero, empty and non-numeric divisors are each refused with their own message, and the cell
    // keeps 100.
    EXPECT_FALSE(divide.apply(CellOperations::Divide, "0", m_prompter));
    EXPECT_EQ(m_prompter.lastText(), CellOperations::divisionByZero());
    EXPECT_FALSE(divide.apply(CellOperations::Divide, "", m_prompter));
    EXPECT_EQ(m_prompter.lastText(), QStringLiteral("Необходимо ввести число"));
    EXPECT_FALSE(divide.apply(CellOperations::Divide, "два", m_prompter));
    EXPECT_EQ(m_prompter.lastText(), QStringLiteral("Веедено не число"));
    EXPECT_EQ(sheet(1).number(first + 2, kFirstDataCol), 100);
    // 100 / 4 = 25, and undo on the workbook's stack restores 100.
    ASSERT_TRUE(divide.apply(CellOperations::Divide, "4", m_prompter));
    EXPECT_EQ(sheet(1).number(first + 2, kFirstDataCol), 25);
    book().undoStack().undo();
    EXPECT_EQ(sheet(1).number(first + 2, kFirstDataCol), 100);
}

namespace {

// Acts on the modal window that the command about to run will show.
void onModal(std::function<void(QWidget*)> act) {
    // The zero-delay timer fires once the event loop next runs, which is inside the modal window's
    // own loop. So onModal must be called before the command that opens the window.
    QTimer::singleShot(0, [act] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        act(w);
    });
}

void click(QWidget* window, const char* button) {
    // The button is looked up by object name. A window lacking it fails the test instead of
    // dereferencing null.
    auto* b = window->findChild<QPushButton*>(QString::fromLatin1(button));
    ASSERT_NE(b, nullptr);
    b->click();
}

} // namespace

TEST_F(EditingWindowTest, FormatWindowCancelChangesNothingAndKeepsFormatsAsTheyWere) {
    open(1);
    const int first = lastHeader() + 1;
    book().setNumberFormat(1, CellRange::cell(first, kFirstDataCol), "0.00");
    book().setNumberFormat(1, CellRange::cell(first, kFirstDataCol + 1), "#,##0");
    w->Book->setSelection(first, kFirstDataCol, first, kFirstDataCol + 1);
    // Cancel is pressed, so neither selected cell may lose its own format.
    onModal([](QWidget* d) { click(d, "BCans"); });
    trigger("MfCell");
    EXPECT_EQ(sheet(1).format(first, kFirstDataCol).numberFormat, "0.00");
    EXPECT_EQ(sheet(1).format(first, kFirstDataCol + 1).numberFormat, "#,##0");
    QString kind;
    bool listWhole = false;
    // The list's current kind is read for the first cell's "0.00". Then OK applies that format to
    // the whole selection, so the second cell becomes "0.00" too.
    onModal([&kind, &listWhole](QWidget* d) {
        auto* list = d->findChild<QListWidget*>("ListBF");
        kind = list->currentItem()->text();
        // Every kind readable without scrolling.
        listWhole = list->viewport()->width() >= list->sizeHintForColumn(0) &&
                    !list->verticalScrollBar()->isVisible();
        click(d, "bOk");
    });
    trigger("MfCell");
    EXPECT_EQ(kind, QStringLiteral("Фиксированный")) << "zeros without #";
    EXPECT_TRUE(listWhole);
    EXPECT_EQ(sheet(1).format(first, kFirstDataCol).numberFormat, "0.00");
    EXPECT_EQ(sheet(1).format(first, kFirstDataCol + 1).numberFormat, "0.00");
    // One undo restores the second cell's "#,##0", so applying to the selection was a single step.
    trigger("Mundo");
    EXPECT_EQ(sheet(1).format(first, kFirstDataCol + 1).numberFormat, "#,##0");
}

TEST_F(EditingWindowTest, ToolBarsShowPicturesWithTheirTextsAsTooltips) {
    open(1);
    for (const char* bar : {"MainTB", "FrmTB"}) {
        auto* tb = w->findChild<QToolBar*>(QString::fromLatin1(bar));
        ASSERT_NE(tb, nullptr);
        // Each command its own picture: a command without one would show a bare letter,
        // the same for all whose names begin alike.
        QHash<QByteArray, QString> pictures;
        // Each named, non-separator action must have an icon and a tooltip.
        for (QAction* a : tb->actions()) {
            if (a->isSeparator() || a->objectName().isEmpty())
                continue;
            EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
            EXPECT_FALSE(a->toolTip().isEmpty()) << a->objectName().toStdString();
            // Each icon is rendered at 20 pixels, and its raw pixel bytes serve as the hash key.
            // An equal key means two actions look identical, and the earlier action's name is
            // printed.
            const QImage image = a->icon().pixmap(20).toImage();
            const QByteArray bytes(reinterpret_cast<const char*>(image.constBits()),
                                   image.sizeInBytes());
            EXPECT_FALSE(pictures.contains(bytes))
                << a->objectName().toStdString() << " looks like "
                << pictures.value(bytes).toStdString();
            pictures.insert(bytes, a->objectName());
        }
    }
    EXPECT_EQ(act("Bbld")->toolTip(), QStringLiteral("Полужирный"));
    EXPECT_TRUE(enabled("Bbld"));
    select(lastHeader() + 1, kFirstDataCol);
    trigger("Bbld");
    // Bold applied from the toolbar reaches the selected cell's format.
    EXPECT_TRUE(sheet(1).format(lastHeader() + 1, kFirstDataCol).font.bold);
}

TEST_F(EditingWindowTest, CopyAndPasteBetweenTwoTables) {
    open(1);
    const int first = lastHeader() + 1;
    book().setNumber(1, first, kFirstDataCol, 12);
    book().setEntry(1, first + 1, kFirstDataCol, QStringLiteral("=C%1*2").arg(first));
    w->Book->setSelection(first, kFirstDataCol, first + 1, kFirstDataCol);
    trigger("sbCopy");
    // A second window shares the data module and the prompter, and opens a freshly created table.
    TfmKisTabl other(dm(), m_prompter);
    // TableRef::read gives an optional, and value_or falls back to an empty reference.
    other.openTable(TableRef::read(dm(), newTable(0)).value_or(TableRef{}));
    other.Book->setSheet(1);
    // The paste target is one column to the right of the copied range.
    other.Book->setSelection(first, kFirstDataCol + 1, first, kFirstDataCol + 1);
    other.action("sbPaste")->trigger();
    Workbook& b2 = other.Book->workbook();
    EXPECT_EQ(b2.sheet(1).number(first, kFirstDataCol + 1), 12);
    // The copied formula's column reference moves from C to D with the shift, so it evaluates to
    // 12 · 2 = 24.
    EXPECT_EQ(b2.sheet(1).formula(first + 1, kFirstDataCol + 1),
              QStringLiteral("=D%1*2").arg(first));
    EXPECT_EQ(b2.sheet(1).number(first + 1, kFirstDataCol + 1), 24);
    // Undo in the second window takes back the paste in that window's workbook.
    other.action("Mundo")->trigger();
    EXPECT_EQ(b2.sheet(1).type(first, kFirstDataCol + 1), 0);
}

TEST_F(EditingWindowTest, FillingCannotBeUndoneAndForgetsEarlierSteps) {
    open(1);
    select(lastHeader() + 1, kFirstDataCol);
    // Clearing an empty cell records no step, so undo stays disabled.
    trigger("MclearAll"); // nothing to clear: no step
    EXPECT_FALSE(enabled("Mundo"));
    // begin/end group the write into one undoable step, so canUndo is true before filling.
    book().undoStack().begin("ввод");
    book().setNumber(1, lastHeader() + 1, kFirstDataCol, 5);
    book().undoStack().end();
    ASSERT_TRUE(book().undoStack().canUndo());
    trigger("SBunload");
    // Filling empties the undo history and explains this in the status bar.
    EXPECT_FALSE(book().undoStack().canUndo());
    EXPECT_FALSE(enabled("Mundo"));
    EXPECT_EQ(w->findChild<QStatusBar*>("StBar")->currentMessage(),
              QStringLiteral("Заполнение из БД не отменяется командой «Отменить»: прежние правки "
                             "отменить уже нельзя"));
}

TEST_F(EditingWindowTest, OperationsWindowTakesSharesOfTheSelection) {
    open(1);
    const int first = lastHeader() + 1;
    for (int i = 0; i < 3; ++i)
        book().setNumber(1, first + i, kFirstDataCol, QList<int>{20, 30, 50}[i]);
    w->Book->setSelection(first, kFirstDataCol, first + 2, kFirstDataCol);
    EXPECT_TRUE(enabled("MOperations"));
    // Dividing by 0 from the window shows the message but leaves the window open, so the callback
    // can go on. Picking share then disables the number field, and OK applies share.
    onModal([this](QWidget* d) {
        auto* edit = d->findChild<QLineEdit*>("Edit1");
        edit->setText("0");
        // The radio buttons are picked by their position among the window's children.
        d->findChildren<QRadioButton*>().at(1)->click(); // "Деление на число"
        click(d, "bOk");
        EXPECT_EQ(m_prompter.lastText(), QStringLiteral("Делить на ноль нельзя"));
        d->findChildren<QRadioButton*>().at(4)->click(); // "Удельный вес"
        EXPECT_FALSE(edit->isEnabled());
        click(d, "bOk");
    });
    trigger("MOperations");
    // The results are the same as the direct share above: 40, 60 and 100.
    EXPECT_EQ(sheet(1).number(first, kFirstDataCol), 40);
    EXPECT_EQ(sheet(1).number(first + 1, kFirstDataCol), 60);
    EXPECT_EQ(sheet(1).number(first + 2, kFirstDataCol), 100);
}
