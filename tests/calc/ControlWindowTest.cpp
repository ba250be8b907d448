/*
 * Tests the control-condition commands through the editor window. A condition typed at a cell in
 * the modal dialog ("ConCol" for a column, "ConRow" for a row) is stored as text. "MControl"
 * checks every stored condition and lists the failing cells in a protocol window, and
 * "MViewControl" lists the stored conditions. Each test opens the table, gives columns header
 * texts and places values relative to the first body row. It then drives the commands through the
 * fixture, which reads and closes each modal window from a zero-delay timer; other messages are
 * read back from the scripted prompter.
 */
#include "calc/ControlWindowFixture.h"
#include "protocol/ProtocolText.h"
#include "table/TableLayout.h"

using namespace TableLayout;

namespace {

// Expected verbatim, carriage return and indent included, when a row condition is entered anywhere
// but the first table column.
const QString kRowPlace =
    QStringLiteral("Условие контроля над строкой задается\r     в первой колонке таблицы!");
// Expected verbatim when a column condition is entered anywhere but the first body row.
const QString kColPlace =
    QStringLiteral("Условие контроля над колонкой задается\r     в первой строке таблицы!");

} // namespace

class ControlWindowTest : public ControlWindowFixture {};

// The condition C{r}>0 entered at the top of column C is checked on each row below: r holds 5 and
// passes, r+1 is empty and is read as 0, and r+2 holds -1, so two cells fail.
TEST_F(ControlWindowTest, ColumnConditionReportsEveryFailingCellEmptyOnesAsZero) {
    open();
    headers(4);
    const int r = body();
    book().setNumber(1, r, 3, 5);
    book().setNumber(1, r + 2, 3, -1);
    book().setNumber(1, r + 2, 4, 7); // the last row; C of the middle row stays empty
    // This title cell supplies the protocol's "Страница" line, shown between quotes with the
    // spacing expected below.
    book().setText(1, kFirstTitleRow + 8, 2, QStringLiteral("Коечный фонд"));

    cursor(r, 3);
    const DialogStart start = enterCondition("ConCol", QStringLiteral("C%1>0").arg(r),
                                             QStringLiteral("Должно быть больше нуля"));
    ASSERT_TRUE(start.opened);
    EXPECT_EQ(start.caption, QStringLiteral("Установка условий контроля над колонкой"));
    EXPECT_EQ(start.condition, QStringLiteral("C%1").arg(r)); // the cell's own address
    EXPECT_FALSE(start.stayedOpen);
    // Applying the dialog adds no validation rule to the body sheet; the condition is kept only as
    // text.
    EXPECT_TRUE(sheet(1).validationRules().empty());

    const Shown seen = runShowingProtocol("MControl");
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.caption, QStringLiteral("Протокол ошибок"));
    // Header line with window title and date, page line and blank line, then one entry per failing
    // cell. Each entry has the address, the value and the condition rewritten for that cell's row
    // (C{r}>0 becomes C{r+1}>0 for row r+1), then the message indented three spaces.
    const QString expected =
        QStringLiteral("Таблица \"%1\"     %2\r\nСтраница \" Коечный фонд     \"\r\n\r\n")
            .arg(w->windowTitle(), ProtocolDate()) +
        QStringLiteral("Ячейка C%1 со значением 0 и условием C%1>0\r\n"
                       "   Должно быть больше нуля\r\n"
                       "Ячейка C%2 со значением -1 и условием C%2>0\r\n"
                       "   Должно быть больше нуля")
            .arg(r + 1)
            .arg(r + 2);
    EXPECT_EQ(seen.text, expected) << seen.text.toStdString();
    EXPECT_EQ(sheet(1).type(r + 1, 3), 1); // the empty cell now holds 0
    EXPECT_TRUE(sheet(1).validationRules().empty()) << "no rule is left after the run";

    // A second run starts the protocol afresh.
    book().setNumber(1, r + 1, 3, 2);
    // With C{r+1} now 2, only C{r+2} fails; the counts show the earlier report was not appended
    // to.
    const Shown again = runShowingProtocol("MControl");
    ASSERT_TRUE(again.shown);
    EXPECT_TRUE(again.text.startsWith(QStringLiteral("Таблица \"%1\"").arg(w->windowTitle())));
    EXPECT_EQ(again.text.count(QStringLiteral("Страница ")), 1);
    EXPECT_EQ(again.text.count(QStringLiteral("Ячейка ")), 1);
    EXPECT_TRUE(again.text.contains(QStringLiteral("Ячейка C%1 ").arg(r + 2)));
}

// C{r}<=15 entered at C is applied across the row: C=10 and E=5 pass, D=20 fails and is the only
// entry.
TEST_F(ControlWindowTest, RowConditionMovesWithTheTestedCell) {
    open();
    headers(5);
    const int r = body();
    book().setNumber(1, r, 3, 10);
    book().setNumber(1, r, 4, 20);
    book().setNumber(1, r, 5, 5);
    // Each cell at least the cell to its right: E is compared with the empty F.
    cursor(r, 4);
    // Entered at column D, the row condition is refused before the dialog opens.
    EXPECT_FALSE(
        enterCondition("ConRow", QStringLiteral("C%1>=D%1").arg(r), QStringLiteral("x")).opened);
    EXPECT_EQ(m_prompter.lastText(), kRowPlace);
    cursor(r, 3);
    const DialogStart start =
        enterCondition("ConRow", QStringLiteral("C%1<=15").arg(r), QStringLiteral("Не больше 15"));
    EXPECT_EQ(start.caption, QStringLiteral("Установка условий контроля над строкой"));
    const Shown seen = runShowingProtocol("MControl");
    ASSERT_TRUE(seen.shown);
    EXPECT_TRUE(seen.text.contains(
        QStringLiteral("Ячейка D%1 со значением 20 и условием D%1<=15\r\n   Не больше 15").arg(r)))
        << seen.text.toStdString();
    EXPECT_EQ(seen.text.count(QStringLiteral("Ячейка ")), 1);
    // The page title falls back to the sheet's name.
    EXPECT_TRUE(seen.text.contains(QStringLiteral("Страница \"") + sheet(1).name() + "\"\r\n"));
}

// In binary floating point 0.1 + 0.2 is not exactly 0.3, yet the test expects no failure, so the
// check must tolerate that difference. With nothing failing, no protocol window opens.
TEST_F(ControlWindowTest, DecimalTotalsAreNotReportedAsErrors) {
    open();
    headers(3);
    const int r = body();
    book().setNumber(1, r, 3, 0.3);
    book().setNumber(1, r + 1, 3, 0.1);
    book().setNumber(1, r + 2, 3, 0.2);
    cursor(r, 3);
    enterCondition("ConRow", QStringLiteral("C%1=C%2+C%3").arg(r).arg(r + 1).arg(r + 2),
                   QStringLiteral("Итог не равен сумме"));
    m_prompter.clear();
    EXPECT_FALSE(runShowingProtocol("MControl").shown);
    EXPECT_EQ(m_prompter.texts(), QStringList{QStringLiteral("Ошибки не обнаружены")});
}

TEST_F(ControlWindowTest, RefusedConditionsAndMessagesStoreNothing) {
    open();
    headers(3);
    const int r = body();
    cursor(r + 1, 3);
    // Row r+1 is below the first body row, so the column condition is refused without a dialog.
    EXPECT_FALSE(enterCondition("ConCol", QStringLiteral("x"), QStringLiteral("y")).opened);
    EXPECT_EQ(m_prompter.lastText(), kColPlace);

    cursor(r, 3);
    m_prompter.clear();
    // The malformed ">>" keeps the dialog open and shows an error prompt instead of storing.
    DialogStart start =
        enterCondition("ConCol", QStringLiteral("C%1>>0").arg(r), QStringLiteral("Сообщение"));
    EXPECT_TRUE(start.stayedOpen);
    EXPECT_EQ(m_prompter.texts(), QStringList{QStringLiteral("Условие задано неверно")});
    EXPECT_EQ(m_prompter.shown().last().icon, PromptIcon::Error);

    m_prompter.clear();
    // A message of spaces alone counts as missing, and the dialog stays open again.
    start = enterCondition("ConCol", QStringLiteral("C%1>0").arg(r), QStringLiteral("   "));
    EXPECT_TRUE(start.stayedOpen);
    EXPECT_EQ(m_prompter.texts(),
              QStringList{QStringLiteral("Не задан текст сообщения об ошибке!")});

    const Sheet& cols = sheet(colSheet());
    // Both cells of column 3 in the column identification sheet stay empty after the two refusals.
    EXPECT_TRUE(cols.text(lastHeader() + 22, 3).isEmpty());
    EXPECT_TRUE(cols.text(lastHeader() + 24, 3).isEmpty());
    EXPECT_TRUE(sheet(1).validationRules().empty());
    m_prompter.clear();
    // With no stored condition, the listing shows no window, only a prompt.
    EXPECT_FALSE(runShowingProtocol("MViewControl").shown);
    EXPECT_EQ(m_prompter.texts(),
              QStringList{QStringLiteral("Условия контроля в текущем листе не обнаружены")});
}

TEST_F(ControlWindowTest, ConditionsKeepRowTwoAndTheUnitOfMeasure) {
    open();
    headers(3);
    const int r = body();
    // Row 2 of the body sheet and column 25 of the row sheet already hold text that entering a
    // condition must leave alone.
    book().setText(1, 2, 3, QStringLiteral("строка 2 занята"));
    book().setText(rowSheet(), r, 25, QStringLiteral("коек"));
    cursor(r, 3);
    const DialogStart start =
        enterCondition("ConRow", QStringLiteral("C%1>=0").arg(r), QStringLiteral("Отрицательное"));
    EXPECT_EQ(start.condition, QStringLiteral("C%1").arg(r));
    EXPECT_EQ(sheet(1).text(2, 3), QStringLiteral("строка 2 занята"));
    EXPECT_EQ(sheet(rowSheet()).text(r, 25), QStringLiteral("коек"));
    // The row condition's text goes to column 24 of its row on the row identification sheet.
    EXPECT_EQ(sheet(rowSheet()).text(r, 24), QStringLiteral("C%1>=0").arg(r));

    // Entering again shows what is stored.
    const DialogStart again =
        enterCondition("ConRow", QStringLiteral("C%1>=1").arg(r), QStringLiteral("Меньше единицы"));
    // A second entry starts from the stored condition and message rather than the cell's address.
    EXPECT_EQ(again.condition, QStringLiteral("C%1>=0").arg(r));
    EXPECT_EQ(again.message, QStringLiteral("Отрицательное"));
    EXPECT_EQ(sheet(rowSheet()).text(r, 25), QStringLiteral("коек"));
}

TEST_F(ControlWindowTest, ListingShowsColumnsThenRowsAndReadsOlderTables) {
    open();
    headers(4);
    const int r = body();
    cursor(r, 4);
    enterCondition("ConCol", QStringLiteral("D%1<>0").arg(r), QStringLiteral("Пусто"));
    // A table written before the message had its own slot: the message where the unit goes.
    book().setText(rowSheet(), r + 1, 24, QStringLiteral("C%1<100").arg(r + 1));
    book().setText(rowSheet(), r + 1, 25, QStringLiteral("Слишком много"));
    // 500 breaks C{r+1}<100, so the run below reports the message taken from column 25.
    book().setNumber(1, r + 1, 3, 500);

    const Shown seen = runShowingProtocol("MViewControl");
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.caption, QStringLiteral("Условия контроля"));
    // Column conditions are listed before row conditions; each condition is indented five spaces
    // and its message thirteen.
    EXPECT_EQ(seen.text, QStringLiteral("Таблица \"%1\"     %2\r\n\r\n"
                                        "     D%3<>0\r\n"
                                        "             Пусто\r\n"
                                        "     C%4<100\r\n"
                                        "             Слишком много")
                             .arg(w->windowTitle(), ProtocolDate())
                             .arg(r)
                             .arg(r + 1));
    const Shown run = runShowingProtocol("MControl");
    EXPECT_TRUE(run.text.contains(QStringLiteral("   Слишком много"))) << run.text.toStdString();
}

TEST_F(ControlWindowTest, AnEntryBreakingARuleIsRefusedWithItsMessage) {
    open();
    const int r = body();
    // The rule over C{r}…C{r+5} has no message, so a breach shows the generic prompt; its
    // condition shifts with the row, so C{r+2} is tested against C{r+2}>0.
    ASSERT_TRUE(book().setValidation(1, CellRange(r, 3, r + 5, 3), QStringLiteral("C%1>0").arg(r),
                                     QString()));
    ASSERT_TRUE(book().setValidation(1, CellRange(r, 4, r, 4), QStringLiteral("D%1<10").arg(r),
                                     QStringLiteral("Не больше девяти")));
    cursor(r + 2, 3);
    w->Book->commitEntry(QStringLiteral("-4"));
    cursor(r, 4);
    w->Book->commitEntry(QStringLiteral("12"));
    EXPECT_EQ(m_prompter.texts(), (QStringList{QStringLiteral("Нарушено условие контроля"),
                                               QStringLiteral("Не больше девяти")}));
    // Refused entries are not written: both cells stay empty.
    EXPECT_EQ(sheet(1).type(r + 2, 3), 0);
    EXPECT_EQ(sheet(1).type(r, 4), 0);
    cursor(r + 2, 3);
    // 4 satisfies the shifted condition and is stored.
    w->Book->commitEntry(QStringLiteral("4"));
    EXPECT_EQ(sheet(1).number(r + 2, 3), 4);
}
