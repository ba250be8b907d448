/*
 * Exercises the identification check "imTestIdent" through the fixture's table editor. Each test
 * fills row, column and title slots of a workbook, then compares either the protocol text it shows
 * or the single message box it raises. The suite seeds the small directory once and sets both year
 * settings in NAST to 2024, so periods are judged against that year. The helpers each write one
 * slot: rowSlot goes to the row identification sheet, colSlot to row lastHeader()+slot of the
 * column identification sheet, and kind to a sheet's title. Protocol lines are compared in order,
 * so the order of the row, header and title checks is part of what is tested.
 */
#include "calc/ControlWindowFixture.h"
#include "table/TableLayout.h"

using namespace TableLayout;

namespace {

// One double quote. Expected lines use it to wrap column letters and directory names.
const QString Q = QStringLiteral("\"");

} // namespace

// "Тестирование" (Ctrl+U) in the table editor over the small directory of the fixture:
// indicators 25 and 26, code 40 in both aggregation directories and among the objects,
// 41 in " Районы " only, 77 among the objects only.
class IdentTestWindowTest : public ControlWindowFixture {
protected:
    // Runs once for the whole suite, so every test sees the seeded directory and the 2024 years.
    static void SetUpTestSuite() {
        // The base suite setup must come first. The seeding and the NAST update then act on the
        // database it prepared.
        ControlWindowFixture::SetUpTestSuite();
        seedSmallDirectory();
        dbtest::exec(fact(), QStringLiteral("UPDATE NAST SET GODDOLG = '2024', GODOPER = '2024'"));
    }
    void rowSlot(int row, Slot s, double v) {
        book().setNumber(rowSheet(), row, rowSlotColumn(s), v);
    }
    void colSlot(int col, Slot s, double v) {
        // Column slots are rows under the header block. Slot s of column col sits at row
        // lastHeader()+int(s), column col.
        book().setNumber(colSheet(), lastHeader() + int(s), col, v);
    }
    void kind(int sheetIndex, const QString& k) {
        // A sheet's kind is the text in the Kind row of its title, at kTitleValueCol.
        book().setText(sheetIndex, int(TitleRow::Kind), kTitleValueCol, k);
    }
    QString rowPlace(int row, const char* column) {
        // Builds the row-side location prefix with the column letter quoted. For row 101 and "E"
        // it yields БОКОВИК:  строка  101,  столбец  "E" with the doubled spaces kept, because the
        // protocol is matched character for character.
        return QStringLiteral("БОКОВИК:  строка  %1,  столбец  ").arg(row) + Q +
               QString::fromLatin1(column) + Q;
    }
};

TEST_F(IdentTestWindowTest, ListsMissingCodesAndUndescribedPeriodsWithoutChangingCodes) {
    open();
    kind(1, QStringLiteral("Показатель"));
    const int r = body();
    rowSlot(r, Slot::IndicatorCode, 999);
    // Object 55 with type 99 is reported as missing from "Объекты", so type 99 names that
    // directory here.
    rowSlot(r, Slot::Object, 55);
    rowSlot(r, Slot::ObjectType, 99);
    // Code 41 exists only in " Районы ", so with type 2 it is reported as missing from
    // "Ведомства".
    rowSlot(r + 1, Slot::Object, 41);
    rowSlot(r + 1, Slot::ObjectType, 2);
    rowSlot(r + 2, Slot::Object, 40);  // no directory type
    rowSlot(r + 3, Slot::Cut1Type, 1); // a type beside no code is cleared
    // 2003 is not a year the system describes, so the header line for column C names the lower
    // bound.
    colSlot(3, Slot::PeriodStart, 2003);
    colSlot(4, Slot::PeriodStart, 2024);
    colSlot(4, Slot::PeriodEnd, 2025);
    // The end of column D is formatted as month/year while its start is the plain year 2024. That
    // mismatch is what yields the "different kinds" line for column D.
    book().setNumberFormat(colSheet(), CellRange::cell(lastHeader() + int(Slot::PeriodEnd), 4),
                           QStringLiteral("mmm/yy"));

    // runShowingProtocol reports whether a protocol window appeared, with its caption and text.
    const Shown seen = runShowingProtocol("imTestIdent");
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.caption, QStringLiteral("Протокол тестирования идентификации"));
    const QStringList expected = {
        QStringLiteral("Таблица: ") + w->windowTitle(),
        rowPlace(r, "E") + QStringLiteral("  -  КОД  ПОКАЗАТЕЛЯ  999  ОТСУТСТВУЕТ  В  СПРАВОЧНИКЕ"),
        rowPlace(r, "J") + QStringLiteral("  -  КОД  ОБЪЕКТА  55  НЕ  НАЙДЕН  В  СПРАВОЧНИКЕ  ") +
            Q + QStringLiteral("Объекты") + Q,
        rowPlace(r + 1, "J") + QStringLiteral("  -  КОД  ОБЪЕКТА  41  НЕ НАЙДЕН В СПРАВОЧНИКЕ  ") +
            Q + QStringLiteral("Ведомства") + Q,
        rowPlace(r + 2, "J") + QStringLiteral("  -  КОД  ОБЪЕКТА  40  БЕЗ  ТИПА  СПРАВОЧНИКА"),
        QStringLiteral("ШАПКА:  столбец  ") + Q + QStringLiteral("C") + Q +
            QStringLiteral("  - НИЖНЯЯ ГРАНИЦA ПЕРИОДА НЕ ОПИСАНА В СИСТЕМЕ"),
        QStringLiteral("ШАПКА:  столбец  ") + Q + QStringLiteral("D") + Q +
            QStringLiteral("  - ВЕРХНЯЯ и НИЖНЯЯ ГРАНИЦЫ ПЕРИОДОВ РАЗНЫХ ВИДОВ"),
    };
    // Only the first expected.size() lines are compared. On failure the whole protocol text is
    // printed.
    EXPECT_EQ(seen.text.split(QStringLiteral("\r\n")).mid(0, expected.size()), expected)
        << seen.text.toStdString();
    // The code without a type is reported, not dropped; the stale type is cleared.
    EXPECT_EQ(sheet(rowSheet()).number(r + 2, rowSlotColumn(Slot::Object)), 40);
    // Row r+3 has a cut type but no code, so the check resets the type to 0.
    EXPECT_EQ(sheet(rowSheet()).number(r + 3, rowSlotColumn(Slot::Cut1Type)), 0);
    // The lookup in one directory is undone afterwards.
    EXPECT_FALSE(dm().query(QStringLiteral("quFindAgr"))
                     .text()
                     .contains(QStringLiteral("NUMAGR = :NUMAGR")));
}

// Sheets identified by their titles: a cut, an object (its code looked up among the
// objects), and an object title without a code.
TEST_F(IdentTestWindowTest, SheetsWithoutObjectsOrPeriodsAreNamed) {
    // Four instance sheets. Each one is identified only through its title rows.
    open(4);
    kind(1, QStringLiteral("Показатель"));
    kind(2, QStringLiteral("Разрез 1"));
    // Cut 41 with type 1 is valid, so sheet 2 is reported only for lacking periods.
    book().setNumber(2, int(TitleRow::Cut1), kTitleValueCol, 41);
    book().setNumber(2, int(TitleRow::Cut1), kTitleExtraCol, 1);
    kind(3, QStringLiteral("Объект"));
    book().setNumber(3, int(TitleRow::Object), kTitleValueCol, 55);
    book().setNumber(3, int(TitleRow::Object), kTitleExtraCol, 99);
    // Sheet 4 is an object sheet with no code in its title. It is reported as not identified by
    // objects.
    kind(4, QStringLiteral("Объект"));
    const Shown seen = runShowingProtocol("imTestIdent");
    ASSERT_TRUE(seen.shown);
    // Exact equality pins the order, including that sheet 1 names objects before periods while
    // sheet 4 names periods before objects.
    EXPECT_EQ(seen.text,
              QStringLiteral("Таблица: ") + w->windowTitle() +
                  QStringLiteral("\r\n1-й лист не идентифицирован объектами"
                                 "\r\n1-й лист не идентифицирован периодами"
                                 "\r\n2-й лист не идентифицирован периодами"
                                 "\r\n3-й лист не идентифицирован периодами"
                                 "\r\nЗАГОЛОВОК  3-го  листа:  строка  9,  столбец  ") +
                  Q + QStringLiteral("C") + Q +
                  QStringLiteral("  -  КОД ОБЪЕКТА  55  НЕ  НАЙДЕН  В  СПРАВОЧНИКЕ  ") + Q +
                  QStringLiteral("Объекты") + Q +
                  QStringLiteral("\r\n4-й лист не идентифицирован периодами"
                                 "\r\n4-й лист не идентифицирован объектами"));
}

// Every code, type and period here is known to the seeded directory, so no protocol is shown.
TEST_F(IdentTestWindowTest, ACleanTableShowsTheSuccessBoxOnly) {
    open();
    kind(1, QStringLiteral("Период"));
    book().setNumber(1, int(TitleRow::PeriodStart), kTitleValueCol, 2024);
    const int r = body();
    rowSlot(r, Slot::IndicatorCode, 25);
    rowSlot(r, Slot::Object, 77);
    rowSlot(r, Slot::ObjectType, 99);
    colSlot(3, Slot::Cut1, 40);
    colSlot(3, Slot::Cut1Type, 2);
    // Cleared so that only messages from this run are counted.
    m_prompter.clear();
    EXPECT_FALSE(runShowingProtocol("imTestIdent").shown);
    // The one message is the success box.
    EXPECT_EQ(m_prompter.texts(),
              QStringList{QStringLiteral("Ошибки в идентификации не обнаружены")});
    // The status panel and the progress bar are given back.
    EXPECT_NE(panel(1), QStringLiteral("Тестирование идентификации"));
    // The progress bar used during the check is hidden again afterwards.
    EXPECT_FALSE(w->findChild<QWidget*>(QStringLiteral("pbLoad"))->isVisible());
}

TEST_F(IdentTestWindowTest, EachZoneSpellsItsOwnLines) {
    open();
    kind(1, QStringLiteral("Период"));
    book().setNumber(1, int(TitleRow::PeriodStart), kTitleValueCol, 2003);
    // End year 2002 is before start year 2003, which gives the title's "less than lower" line.
    book().setNumber(1, int(TitleRow::PeriodEnd), kTitleValueCol, 2002);
    const int r = body();
    rowSlot(r, Slot::Object, 77);
    // Type 7 names no aggregation directory, so object 77 is reported as found in none.
    rowSlot(r, Slot::ObjectType, 7); // no such aggregation directory
    // Dates of the operational fund, the end before the start.
    book().setEntry(rowSheet(), r, rowSlotColumn(Slot::PeriodStart), QStringLiteral("1.3.2024"));
    // Row dates with the end before the start give the row-side period line.
    book().setEntry(rowSheet(), r, rowSlotColumn(Slot::PeriodEnd), QStringLiteral("1.1.2024"));
    // 3e9 exceeds the largest allowed indicator code. A message box about the too-large real
    // number comes first.
    colSlot(3, Slot::IndicatorCode, 3e9);

    const Shown seen = runShowingProtocol("imTestIdent");
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(m_prompter.texts().first(), QStringLiteral("Слишком большое вещественное число"));
    // Header lines name the row as well, and that row is the IndicatorCode slot's row under the
    // header.
    const QString H = QString::number(lastHeader() + int(Slot::IndicatorCode));
    // mid(1) skips the first "Таблица:" line.
    EXPECT_EQ(
        seen.text.split(QStringLiteral("\r\n")).mid(1),
        (QStringList{
            rowPlace(r, "J") +
                QStringLiteral("  -  КОД  ОБЪЕКТА  77  НЕ НАЙДЕН НИ В ОДНОМ СПРАВОЧНИКЕ"),
            QStringLiteral("БОКОВИК:  строка  %1").arg(r) + Q +
                QStringLiteral("  - ВЕРХНЯЯ ГРАНИЦА ПЕРИОДА МЕНЬШЕ НИЖНЕЙ"),
            QStringLiteral("ШАПКА:  строка  ") + H + QStringLiteral(",  столбец  ") + Q + "C" + Q +
                QStringLiteral("  -  КОД ПОКАЗАТЕЛЯ  3000000000  БОЛЬШЕ  МАКСИМАЛЬНО  ВОЗМОЖНОГО"),
            QStringLiteral("ЗАГОЛОВОК 1-го  листа: НИЖНЯЯ ГРАНИЦA ПЕРИОДА НЕ ОПИСАНА В СИСТЕМЕ"),
            QStringLiteral("ЗАГОЛОВОК 1-го  листа: ВЕРХНЯЯ ГРАНИЦA ПЕРИОДА НЕ ОПИСАНА В НАСТРОЙКЕ"),
            QStringLiteral("ЗАГОЛОВОК 1-го  листа: ВЕРХНЯЯ ГРАНИЦA ПЕРИОДА МЕНЬШЕ НИЖНЕЙ"),
        }))
        << seen.text.toStdString();
}
