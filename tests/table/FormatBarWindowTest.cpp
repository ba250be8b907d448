/*
 * Checks the table window's format toolbar and format menu: autofit, the font dialog with its size
 * rule, colour and strikeout, the font size box, ticks that follow the active cell, merging,
 * borders and fill, the column width window, and the accompanying text tick. Dialogs are answered
 * by callbacks queued on a zero-delay timer before the command that opens them. Results are read
 * from the first sheet's formats and the undo stack, which is often cleared first so that the
 * command's own step is the only one. Input to the size box goes through QTest key events, so the
 * box's own handling of Return, Enter and Escape is what gets tested.
 */
#include "table/TableWindowFixture.h"

#include "editor/FontDialog.h"
#include "editor/FontSizeBox.h"
#include "table/TableLayout.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace TableLayout;

namespace {

// Acts on the modal window that the command about to run will show.
void onDialog(std::function<void(QWidget*)> act) {
    // Must be queued before the command opens the dialog. The timer then fires inside the dialog's
    // own event loop.
    QTimer::singleShot(0, [act] {
        QWidget* d = QApplication::activeModalWidget();
        ASSERT_NE(d, nullptr);
        act(d);
    });
}

class FormatBarWindowTest : public TableWindowFixture {
protected:
    int body() { return lastHeader() + 1; }
    void select(int row, int col) { select(row, col, row, col); }
    void select(int r1, int c1, int r2, int c2) { w->Book->setSelection(r1, c1, r2, c2); }
    // A reference into the sheet's format store, read anew after each command.
    const CellFormat& format(int row, int col) { return sheet(1).format(row, col); }
    FontSizeBox* sizeBox() { return w->findChild<FontSizeBox*>("BoxSize"); }
    // As the user types: into the box itself, which hands the keys to its line edit.
    void typeIntoSizeBox(const QString& text, int key) {
        // Ctrl+A selects the current text so the typed text replaces it. The final key then
        // accepts (Return or Enter) or abandons (Escape) the input.
        QTest::keyClick(sizeBox(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(sizeBox(), text);
        QTest::keyClick(sizeBox(), Qt::Key(key));
    }
};

} // namespace

TEST_F(FormatBarWindowTest, AutofitFitsTheSelectedLinesToTheirContentAsOneStep) {
    open(1);
    const int r = body();
    book().setText(1, r, kFirstDataCol, QStringLiteral("короткий"));
    book().setText(1, r + 1, kFirstDataCol + 1,
                   QStringLiteral("заметно более длинный текст в этой колонке"));
    const int wrapCol = kFirstDataCol + 3;
    book().setText(1, r + 2, wrapCol, QStringLiteral("текст, который переносится по словам"));
    // Word wrap on this cell is what should make its row grow over several lines.
    book().setFormat(1, CellRange::cell(r + 2, wrapCol), [](CellFormat& f) { f.wordWrap = true; });
    book().undoStack().clear();
    const int width = sheet(1).colWidth(kFirstDataCol + 2);
    const int height = sheet(1).rowHeight(r);

    // Column first+2 has no text inside the selection, so autofit must leave its width alone. The
    // wrapped column lies outside this selection.
    select(r, kFirstDataCol, r + 2, kFirstDataCol + 2);
    trigger("McolWavto");
    const int shortCol = sheet(1).colWidth(kFirstDataCol);
    const int longCol = sheet(1).colWidth(kFirstDataCol + 1);
    // The long text needs more than twice the width of the short one.
    EXPECT_GT(longCol, 2 * shortCol);
    EXPECT_EQ(sheet(1).colWidth(kFirstDataCol + 2), width); // nothing to fit: kept
    ASSERT_TRUE(book().undoStack().canUndo());
    EXPECT_EQ(book().undoStack().undoText(), QStringLiteral("Автоподбор ширины"));

    select(r, kFirstDataCol, r + 2, wrapCol);
    // The direct height change and the width step are both cleared, so the next undo can only
    // revert the row autofit.
    sheet(1).setRowHeight(r + 1, 1000);
    book().undoStack().clear();
    trigger("MrowHavto");
    EXPECT_GT(sheet(1).rowHeight(r + 2), sheet(1).rowHeight(r)); // wrapped over lines
    EXPECT_LT(sheet(1).rowHeight(r + 1), 1000);
    // The single-line row stays within half of its original height.
    EXPECT_LE(std::abs(sheet(1).rowHeight(r) - height), height / 2);
    trigger("Mundo");
    // Undo returns the forced 1000, and the widths set earlier are untouched.
    EXPECT_EQ(sheet(1).rowHeight(r + 1), 1000);
    EXPECT_EQ(sheet(1).colWidth(kFirstDataCol + 1), longCol); // the earlier step stays
}

TEST_F(FormatBarWindowTest, FontDialogAppliesOnOkOnlyAndKeepsTheOneSizeRule) {
    open(1);
    const int r = body();
    select(r, kFirstDataCol, r, kFirstDataCol + 1);
    onDialog([](QWidget* d) {
        auto* f = qobject_cast<FontDialog*>(d);
        ASSERT_NE(f, nullptr);
        QFont font = f->currentFont();
        font.setPointSize(14);
        font.setBold(true);
        f->setCurrentFont(font);
        // Rejecting the dialog must apply nothing and record no step.
        f->reject();
    });
    trigger("MFont");
    EXPECT_FALSE(format(r, kFirstDataCol).font.bold);
    EXPECT_FALSE(book().undoStack().canUndo());

    onDialog([](QWidget* d) {
        auto* f = qobject_cast<FontDialog*>(d);
        QFont font = f->currentFont();
        font.setPointSize(14);
        font.setItalic(true);
        f->setCurrentFont(font);
        f->accept();
    });
    trigger("MFont");
    for (int c : {kFirstDataCol, kFirstDataCol + 1}) {
        EXPECT_EQ(format(r, c).font.size, 14);
        EXPECT_TRUE(format(r, c).font.italic);
    }
    // The size box takes its text from the active cell after the change.
    EXPECT_EQ(sizeBox()->currentText(), QStringLiteral("14"));

    onDialog([](QWidget* d) {
        auto* f = qobject_cast<FontDialog*>(d);
        QFont font = f->currentFont();
        // Size 4 lies below the allowed range of 5 to 40. It is refused with the message, and the
        // cells keep 14.
        font.setPointSize(4);
        f->setCurrentFont(font);
        f->accept();
    });
    trigger("MFont");
    EXPECT_EQ(m_prompter.lastText(), QStringLiteral("Размер шрифта - число от 5 до 40"));
    EXPECT_EQ(format(r, kFirstDataCol).font.size, 14);
    // Only the accepted dialog made a step, so one undo removes italic as well.
    trigger("Mundo");
    EXPECT_FALSE(format(r, kFirstDataCol).font.italic);
}

TEST_F(FormatBarWindowTest, FontColourAndStrikeoutAreOneStepAndSurviveSaving) {
    open(1);
    const int r = body();
    book().setText(1, r, kFirstDataCol, QStringLiteral("зачеркнуто"));
    book().undoStack().clear();
    select(r, kFirstDataCol, r, kFirstDataCol + 1);
    // The user picks a colour through the colour button, ticks strikeout, then cancels.
    auto pickRedStruck = [](QWidget* d) {
        auto* f = qobject_cast<FontDialog*>(d);
        ASSERT_NE(f, nullptr);
        onDialog([](QWidget* c) {
            auto* colours = qobject_cast<QColorDialog*>(c);
            ASSERT_NE(colours, nullptr);
            // 200 is 0xC8, so this colour is stored as 0xC80000.
            colours->setCurrentColor(QColor(200, 0, 0));
            colours->accept();
        });
        f->findChild<QAbstractButton*>("FontColor")->click();
        f->findChild<QAbstractButton*>("FontStrikeout")->click();
    };
    onDialog([&](QWidget* d) {
        pickRedStruck(d);
        qobject_cast<QDialog*>(d)->reject();
    });
    trigger("MFont");
    // After reject, the cell equals a default CellFormat, so no part of the choice leaked through.
    EXPECT_EQ(format(r, kFirstDataCol), CellFormat());
    EXPECT_FALSE(book().undoStack().canUndo());

    onDialog([&](QWidget* d) {
        pickRedStruck(d);
        qobject_cast<QDialog*>(d)->accept();
    });
    trigger("MFont");
    for (int c : {kFirstDataCol, kFirstDataCol + 1}) {
        EXPECT_EQ(format(r, c).font.color, 0xC80000u);
        EXPECT_TRUE(format(r, c).font.strikeout);
    }
    // The dialog opens on what the cell has.
    onDialog([](QWidget* d) {
        auto* f = qobject_cast<FontDialog*>(d);
        EXPECT_EQ(f->color(), 0xC80000u);
        EXPECT_TRUE(f->currentFont().strikeOut());
        f->reject();
    });
    trigger("MFont");
    // Colour and strikeout are undone together and redone together, as one step.
    trigger("Mundo");
    EXPECT_FALSE(format(r, kFirstDataCol).font.strikeout);
    EXPECT_EQ(format(r, kFirstDataCol).font.color, 0u);
    trigger("Mredo");
    // Bold from the bar changes bold alone: the strikeout stays.
    trigger("Bbld");
    EXPECT_TRUE(format(r, kFirstDataCol).font.bold);
    EXPECT_TRUE(format(r, kFirstDataCol).font.strikeout);
    trigger("imSave");

    // A second window opens the saved table to check that the second cell's font was written and
    // read back, with size 10.
    TfmKisTabl again(dm(), m_prompter);
    again.openTable(w->document().table());
    const CellFont& font = again.Book->workbook().sheet(1).format(r, kFirstDataCol + 1).font;
    EXPECT_EQ(font.color, 0xC80000u);
    EXPECT_TRUE(font.strikeout);
    EXPECT_EQ(font.size, 10);
}

TEST_F(FormatBarWindowTest, SizeBoxRefusesWithOneMessageAndEscapeChangesNothing) {
    open(1);
    const int r = body();
    select(r, kFirstDataCol);
    const int listed = sizeBox()->count();
    // Too large, too small and non-numeric input all get the same message, and the box falls back
    // to the cell's 10.
    for (const char* typed : {"50", "4", "abc"}) {
        m_prompter.clear();
        typeIntoSizeBox(QString::fromUtf8(typed), Qt::Key_Return);
        EXPECT_EQ(m_prompter.lastText(), QStringLiteral("Размер шрифта - число от 5 до 40"))
            << typed;
        EXPECT_EQ(sizeBox()->currentText(), QStringLiteral("10")) << typed;
    }
    // A refused entry does not add to the list.
    EXPECT_EQ(sizeBox()->count(), listed); // a refused size never joins the list
    // Escape after typing drops the input: no step is recorded and the cell's size stays 0.
    typeIntoSizeBox(QStringLiteral("20"), Qt::Key_Escape);
    EXPECT_EQ(sizeBox()->currentText(), QStringLiteral("10"));
    EXPECT_FALSE(book().undoStack().canUndo());
    EXPECT_EQ(format(r, kFirstDataCol).font.size, 0);

    // A size the list lacks, and one below the list's smallest.
    typeIntoSizeBox(QStringLiteral("13"), Qt::Key_Return);
    EXPECT_EQ(format(r, kFirstDataCol).font.size, 13);
    typeIntoSizeBox(QStringLiteral("5"), Qt::Key_Enter);
    EXPECT_EQ(format(r, kFirstDataCol).font.size, 5);
    // The spaces around 16 are ignored.
    typeIntoSizeBox(QStringLiteral(" 16 "), Qt::Key_Return);
    EXPECT_EQ(format(r, kFirstDataCol).font.size, 16);
    EXPECT_EQ(sizeBox()->count(), listed);
    // Emitting activated with the index of "24" acts as picking it from the list.
    emit sizeBox()->activated(sizeBox()->findText(QStringLiteral("24")));
    EXPECT_EQ(format(r, kFirstDataCol).font.size, 24);
    // Each size change is its own step, so one undo goes back from 24 to 16.
    trigger("Mundo");
    EXPECT_EQ(format(r, kFirstDataCol).font.size, 16);
}

TEST_F(FormatBarWindowTest, BarsAndTicksFollowTheActiveCell) {
    open(1);
    const int r = body();
    book().setFormat(1, CellRange::cell(r, kFirstDataCol), [](CellFormat& f) {
        f.font.bold = true;
        f.font.size = 14;
        f.hAlign = HAlign::Center;
        f.vAlign = VAlign::Top;
        f.wordWrap = true;
    });
    select(r, kFirstDataCol);
    // Every tick and the size box mirror the formatted cell: bold, centre, top, wrap and 14.
    EXPECT_TRUE(act("Bbld")->isChecked());
    EXPECT_FALSE(act("Bital")->isChecked());
    EXPECT_TRUE(act("Bcnt")->isChecked());
    EXPECT_TRUE(act("Mcenter")->isChecked());
    EXPECT_FALSE(act("Bleft")->isChecked());
    EXPECT_TRUE(act("imUp")->isChecked());
    EXPECT_TRUE(act("MwordW")->isChecked());
    EXPECT_EQ(sizeBox()->currentText(), QStringLiteral("14"));

    select(r, kFirstDataCol + 1);
    for (const char* name : {"Bbld", "Bcnt", "Mcenter", "imUp", "MwordW"})
        EXPECT_FALSE(act(name)->isChecked()) << name;
    // The unformatted neighbour shows bottom alignment ticked and size 10.
    EXPECT_TRUE(act("imDown")->isChecked());
    EXPECT_EQ(sizeBox()->currentText(), QStringLiteral("10"));
    // The button pressed after the refresh takes the cell's state as its start.
    trigger("Bbld");
    EXPECT_TRUE(format(r, kFirstDataCol + 1).font.bold);
    // A ticked "Вниз" chosen again gives way to "По центру", which stays when chosen again.
    trigger("imDown");
    EXPECT_EQ(format(r, kFirstDataCol + 1).vAlign, VAlign::Center);
    EXPECT_TRUE(act("imCenter")->isChecked());
    trigger("imCenter");
    EXPECT_EQ(format(r, kFirstDataCol + 1).vAlign, VAlign::Center);
    trigger("imUp");
    EXPECT_EQ(format(r, kFirstDataCol + 1).vAlign, VAlign::Top);
}

TEST_F(FormatBarWindowTest, MergeButtonAndMenuTickFollowTheSelectionAndUndo) {
    open(1);
    const int r = body();
    select(r, kFirstDataCol, r + 1, kFirstDataCol + 1);
    EXPECT_FALSE(act("sbMerge")->isChecked());
    trigger("sbMerge");
    // One merge over the 2×2 selection, with its exact corners.
    ASSERT_EQ(sheet(1).mergedRanges().size(), 1);
    EXPECT_EQ(sheet(1).mergedRanges().first(),
              CellRange(r, kFirstDataCol, r + 1, kFirstDataCol + 1));
    EXPECT_TRUE(act("mMergeCells")->isChecked());
    // The merge ticks follow the selection: off away from the merge, on again back over it.
    select(r + 5, kFirstDataCol);
    EXPECT_FALSE(act("sbMerge")->isChecked());
    EXPECT_FALSE(act("mMergeCells")->isChecked());
    select(r, kFirstDataCol, r + 1, kFirstDataCol + 1);
    EXPECT_TRUE(act("sbMerge")->isChecked());
    // The menu item, when ticked, unmerges, and the toolbar button follows.
    trigger("mMergeCells"); // ticked: unmerges
    EXPECT_TRUE(sheet(1).mergedRanges().isEmpty());
    EXPECT_FALSE(act("sbMerge")->isChecked());
    trigger("Mundo");
    EXPECT_EQ(sheet(1).mergedRanges().size(), 1);
    EXPECT_TRUE(act("sbMerge")->isChecked());
    // Merge and unmerge were separate steps, so a second undo leaves no merge.
    trigger("Mundo");
    EXPECT_TRUE(sheet(1).mergedRanges().isEmpty());
}

TEST_F(FormatBarWindowTest, BorderAndFillFromTheFormatMenu) {
    open(1);
    const int r = body();
    select(r, kFirstDataCol, r + 1, kFirstDataCol + 1);
    trigger("MBorder");
    auto* panel = w->findChild<QMenu*>("PanelBord");
    ASSERT_TRUE(panel->isVisible());
    // The chosen lines go only between the selected cells. The first cell gets right and bottom
    // lines and no top, and the bottom-right cell gets no right line.
    panel->findChild<QAction*>("SBin")->trigger();
    panel->hide();
    EXPECT_EQ(format(r, kFirstDataCol).right.style, BorderStyle::Thin);
    EXPECT_EQ(format(r, kFirstDataCol).bottom.style, BorderStyle::Thin);
    EXPECT_EQ(format(r, kFirstDataCol).top.style, BorderStyle::None);
    EXPECT_EQ(format(r + 1, kFirstDataCol + 1).right.style, BorderStyle::None);
    // The remembered border choice is applied again, and the inner left line of the bottom-right
    // cell is still thin.
    trigger("SBbrd"); // the remembered choice again: no new lines, no change
    EXPECT_EQ(format(r + 1, kFirstDataCol + 1).left.style, BorderStyle::Thin);

    onDialog([](QWidget* d) {
        auto* c = qobject_cast<QColorDialog*>(d);
        ASSERT_NE(c, nullptr);
        c->setCurrentColor(QColor(255, 0, 0));
        c->accept();
    });
    trigger("Mpattern");
    // Fill with the chosen colour sets pattern 1 and the red foreground on the selection.
    EXPECT_EQ(format(r, kFirstDataCol).pattern, 1);
    EXPECT_EQ(format(r, kFirstDataCol).patternFg, 0xFF0000u);
    onDialog([](QWidget* d) { qobject_cast<QColorDialog*>(d)->reject(); });
    // A rejected colour dialog leaves the fill and adds no step, so one undo clears the pattern.
    trigger("Mpattern");
    EXPECT_EQ(format(r + 1, kFirstDataCol + 1).patternFg, 0xFF0000u);
    trigger("Mundo");
    EXPECT_EQ(format(r, kFirstDataCol).pattern, 0);
}

TEST_F(FormatBarWindowTest, SizeWindowEscapeAndCancelChangeNothing) {
    open(1);
    const int r = body();
    select(r, kFirstDataCol);
    const int width = sheet(1).colWidth(kFirstDataCol);
    // The key value 0 means the Cancel button is pressed instead of a key.
    for (int key : {int(Qt::Key_Escape), 0}) {
        onDialog([key](QWidget* d) {
            auto* edit = d->findChild<QLineEdit*>("Edit1");
            edit->clear();
            QTest::keyClicks(edit, QStringLiteral("30"));
            if (key)
                QTest::keyClick(edit, Qt::Key(key));
            else
                d->findChild<QAbstractButton*>("BCans")->click();
        });
        trigger("McolW");
        EXPECT_EQ(sheet(1).colWidth(kFirstDataCol), width);
    }
    onDialog([](QWidget* d) {
        auto* edit = d->findChild<QLineEdit*>("Edit1");
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("30"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    trigger("McolW");
    // The typed 30 is stored multiplied by 256, giving 7680.
    EXPECT_EQ(sheet(1).colWidth(kFirstDataCol), 30 * 256);
}

TEST_F(FormatBarWindowTest, AccompanyingTextTickFollowsTheShownLinesWhenAMenuOpens) {
    open(1);
    trigger("ShowSText");
    ASSERT_TRUE(act("ShowSText")->isChecked());
    // Deleting every text line hides row 21; the tick learns it when "Правка" opens.
    select(kFirstTextRow, kSideCol);
    // Text lines are deleted, at most three times, until the first text row becomes hidden.
    for (int i = 0; i < 3 && !sheet(1).rowHidden(kFirstTextRow); ++i) {
        select(kFirstTextRow, kSideCol);
        trigger("Mdel");
    }
    ASSERT_TRUE(sheet(1).rowHidden(kFirstTextRow));
    QMenu* edit = nullptr;
    // The "Правка" menu is found by its text in the menu bar.
    for (QAction* a : w->findChild<QMenuBar*>()->actions())
        if (a->text() == QStringLiteral("&Правка"))
            edit = a->menu();
    ASSERT_NE(edit, nullptr);
    // The tick is brought up to date only when the menu is about to show, so the signal is emitted
    // directly.
    emit edit->aboutToShow();
    EXPECT_FALSE(act("ShowSText")->isChecked());
    trigger("Mundo");
    emit edit->aboutToShow();
    // After undo, the tick again matches whether the first text row is shown.
    EXPECT_EQ(act("ShowSText")->isChecked(), !sheet(1).rowHidden(kFirstTextRow));
}
