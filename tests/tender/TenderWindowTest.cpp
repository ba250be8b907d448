/*
 * Drives the table editor window TfmKisTabl through its actions against a test database, as a user
 * would: collecting sums from subordinate objects, and the tender menu, which builds a
 * consolidated order from suppliers' offer sheets and lets a supplier be replaced by right click.
 * The fixture seeds the database once per suite. Each test opens a table, writes cells through
 * book(), fires actions by name with trigger() and reads the resulting sheets. Messages shown
 * through m_prompter are expected to be empty, so an error the window only reports still fails the
 * test.
 */
#include "help/HelpContexts.h"
#include "help/HelpKey.h"
#include "table/TableWindowFixture.h"
#include "tender/TenderController.h"
#include "editor/TfmZamena.h"
#include "book/format/BookLocale.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

using namespace TableLayout;

namespace {

// The table editor window: "Собрать с подчиненных" and the menu "Тендер" as the user
// reaches them.
class TenderWindowTest : public TableWindowFixture {
protected:
    // Runs once per suite, after the base fixture's setup. Objects 701 and 702 both carry KOD1 5,
    // and each holds a fact for indicator 7 in FD_DOLGELM.D1, '2' and '3.5', so a sum over both
    // objects is 5.5.
    static void SetUpTestSuite() {
        TableDbFixture::SetUpTestSuite();
        for (const char* sql : {
                 "ALTER TABLE ELM ADD KOD1 DOUBLE PRECISION",
                 "ALTER TABLE FD_DOLGELM ADD D1 VARCHAR(250)",
                 "INSERT INTO SPISAGR (NUMAGR, NAMEAGR) VALUES (1, 'Районы')",
                 "UPDATE NAST SET GODDOLG = '2003'",
                 "INSERT INTO POK (KODELMT, NAMEFOLDER) VALUES (7, 'Семь')",
                 "INSERT INTO ELM (NPP, KODFOLDER, NAMEFOLDER, KOD1) VALUES (1, 701, 'А', 5)",
                 "INSERT INTO ELM (NPP, KODFOLDER, NAMEFOLDER, KOD1) VALUES (2, 702, 'Б', 5)",
                 "INSERT INTO FD_DOLGELM (KODFOLDER, KODPOK, KODPOK1, KODPOK2, D1) "
                 "VALUES (701, 7, 0, 0, '2')",
                 "INSERT INTO FD_DOLGELM (KODFOLDER, KODPOK, KODPOK1, KODPOK2, D1) "
                 "VALUES (702, 7, 0, 0, '3.5')",
             })
            dbtest::exec(fact(), QString::fromUtf8(sql));
        // Called only after every seeding statement above has run.
        LoadStoragePeriods(dm(), CurrentStoragePeriods());
    }
};

} // namespace

TEST_F(TenderWindowTest, CollectFromTheMenuSumsTheNodesObjects) {
    open(1);
    // Row 101 asks for indicator 7 and column 3 for period 2003. The title names object code 5,
    // the KOD1 both seeded objects share, and writes 1 beside it.
    book().setNumber(rowSheet(), 101, rowSlotColumn(Slot::IndicatorCode), 7);
    book().setNumber(colSheet(), w->document().model().colSlotRow(Slot::PeriodStart), 3, 2003);
    book().setNumber(1, int(TitleRow::Object), kTitleValueCol, 5);
    book().setNumber(1, int(TitleRow::Object), kTitleExtraCol, 1);
    ASSERT_TRUE(enabled("imCalcAgr"));
    ASSERT_TRUE(enabled("sbCalcAgr"));
    trigger("imCalcAgr");
    EXPECT_TRUE(m_prompter.shown().isEmpty()) << m_prompter.texts().join(u'|').toStdString();
    // 2 from object 701 plus 3.5 from object 702.
    EXPECT_DOUBLE_EQ(sheet(1).number(101, 3), 5.5);
    // The load progress bar is hidden again once collecting has ended.
    EXPECT_FALSE(w->findChild<QProgressBar*>(QStringLiteral("pbLoad"))->isVisible());
}

TEST_F(TenderWindowTest, TenderMenuOfAnOffersTable) {
    const int kod = newTable();
    // The table gets KODALT 'Пост.' in CAT before the window is built, and the window then shows
    // MTender.
    dbtest::exec(tab(), QStringLiteral("UPDATE CAT SET KODALT = 'Пост.' WHERE KODELMT = :K"),
                 {{"K", kod}});
    // A new window is made after the CAT update so that openTable reads the changed row. value_or
    // gives an empty TableRef if the row can't be read.
    w = std::make_unique<TfmKisTabl>(dm(), m_prompter);
    w->openTable(TableRef::read(dm(), kod).value_or(TableRef{}));
    trigger("MinsSheet");
    EXPECT_TRUE(w->findChild<QAction*>(QStringLiteral("MTender"))->isVisible());
    // Sheets 1 and 2 become two suppliers' offers. Row 99 column 3 holds the name, and row 101
    // gets 10 in columns 5 and 6. The price in column 7 is 2 for supplier 1 and 1 for supplier 2.
    for (int s = 1; s <= 2; ++s) {
        book().setText(s, 99, 3, QStringLiteral("Поставщик %1").arg(s));
        book().setNumber(s, 101, 5, 10);
        book().setNumber(s, 101, 6, 10);
        book().setNumber(s, 101, 7, 3 - s);
    }
    EXPECT_EQ(w->helpContext(), HelpContexts::TableEditor);
    trigger("mPredl");
    EXPECT_EQ(w->helpContext(), HelpContexts::TenderOrder) << "F1 on the consolidated order";
    EXPECT_EQ(book().sheetCount(), 6);
    EXPECT_EQ(TenderController::markOf(book(), 1), QStringLiteral("Svod"));
    // Supplier 2, with price 1, is the one chosen for row 101.
    EXPECT_EQ(sheet(1).text(101, 8), QStringLiteral("Поставщик 2"));
    EXPECT_EQ(w->Book->sheet(), 1) << "the control shows the consolidated order";
}

TEST_F(TenderWindowTest, RightClickInTheOrderReplacesTheSupplier) {
    const int kod = newTable();
    dbtest::exec(tab(), QStringLiteral("UPDATE CAT SET KODALT = 'Пост.' WHERE KODELMT = :K"),
                 {{"K", kod}});
    w = std::make_unique<TfmKisTabl>(dm(), m_prompter);
    w->openTable(TableRef::read(dm(), kod).value_or(TableRef{}));
    trigger("MinsSheet");
    // After two inserts, sheets 1 to 3 are the three suppliers' offers.
    trigger("MinsSheet");
    // Row 101: prices 1, 2, 3 with the dearest short of the request; row 102: the first
    // two suppliers only.
    for (int s = 1; s <= 3; ++s) {
        book().setText(s, 99, 3, QStringLiteral("Поставщик %1").arg(s));
        book().setNumber(s, 101, 5, 10);
        // Supplier 2 alone offers 7 instead of 10 for row 101, which leaves it 3 short.
        book().setNumber(s, 101, 6, s == 2 ? 7 : 10);
        book().setNumber(s, 101, 7, s);
        book().setNumber(s, 102, 5, 4);
        if (s < 3) {
            book().setNumber(s, 102, 6, 4);
            // Row 102 prices are 10 and 20, and supplier 3 leaves that row empty.
            book().setNumber(s, 102, 7, 10 * s);
        }
    }
    trigger("mPredl");
    ASSERT_EQ(w->Book->sheet(), 1);
    // Right click on a cell of the row; `inWindow` runs in the modal window.
    auto rightClick = [&](int row, std::function<void(TfmZamena*)> inWindow) {
        TfmZamena* seen = nullptr;
        QTimer::singleShot(0, [&] {
            seen = qobject_cast<TfmZamena*>(QApplication::activeModalWidget());
            if (seen)
                inWindow(seen);
            if (QWidget* still = QApplication::activeModalWidget())
                still->close();
        });
        emit w->Book->OnRClick(row, 5);
        return seen != nullptr;
    };
    // The user's decimal comma, as in the sheet.
    const QChar separator = BookLocale::decimalSeparator();
    // Labels are formatted with the book's decimal separator, so ',' is set here to get texts such
    // as '100,00%'. The previous separator is restored after this click.
    BookLocale::setDecimalSeparator(QLatin1Char(','));
    ASSERT_TRUE(rightClick(101, [](TfmZamena* z) {
        EXPECT_EQ(z->windowTitle(), QStringLiteral("Замена поставщика"));
        EXPECT_EQ(z->pnPost->text(), QStringLiteral("Поставщик 1"));
        // In the consolidated order, row 101 is supplier 1's: 10 units at price 1.
        EXPECT_EQ(z->Lsum1->text(), QStringLiteral("10"));
        ASSERT_EQ(z->CBZam->count(), 3);
        EXPECT_EQ(z->CBZam->currentText(), QStringLiteral("Поставщик 2"));
        EXPECT_EQ(z->Lcena2->text(), QStringLiteral("2"));
        // Supplier 2's shortfall is 10 requested minus 7 offered.
        EXPECT_EQ(z->Ldef2->text(), QStringLiteral("3"));
        // Price 2 against price 1 is 100% dearer. The deviation is 7 × 2 = 14 against 10 × 1 = 10,
        // so +4.
        EXPECT_EQ(z->Lproc->text(), QStringLiteral("100,00%"));
        EXPECT_EQ(z->Lotkl->text(), QStringLiteral("+4,00"));
        z->CBZam->setCurrentIndex(2);
        // For supplier 3 it is 10 × 3 = 30 against 10, so +20.
        EXPECT_EQ(z->Lotkl->text(), QStringLiteral("+20,00")) << "follows the choice";
        z->CBZam->setCurrentIndex(1);
        EXPECT_EQ(HelpContextOf(z), HelpContexts::TenderReplace);
        z->bApply->click();
    }));
    BookLocale::setDecimalSeparator(separator);
    const Sheet& sv = sheet(1);
    // Row 101 now holds supplier 2's quantity 7, price 2 and sum 7 × 2 = 14.
    EXPECT_DOUBLE_EQ(sv.number(101, 5), 7);
    EXPECT_DOUBLE_EQ(sv.number(101, 6), 2);
    EXPECT_DOUBLE_EQ(sv.number(101, 7), 14);
    EXPECT_EQ(sv.text(101, 8), QStringLiteral("Поставщик 2"));
    EXPECT_EQ(sv.text(102, 8), QStringLiteral("Поставщик 1")) << "one row only";
    ASSERT_TRUE(enabled("Mundo"));
    // Mundo undoes the replacement.
    trigger("Mundo");
    EXPECT_EQ(sheet(1).text(101, 8), QStringLiteral("Поставщик 1"));

    ASSERT_TRUE(rightClick(102, [](TfmZamena* z) {
        // With cbAll checked, supplier 1 is replaced by supplier 2 in every row supplier 1 holds,
        // here rows 101 and 102.
        z->cbAll->setChecked(true);
        z->bApply->click();
    }));
    EXPECT_EQ(sheet(1).text(101, 8), QStringLiteral("Поставщик 2"));
    EXPECT_EQ(sheet(1).text(102, 8), QStringLiteral("Поставщик 2"));
    // 4 units at supplier 2's price of 20.
    EXPECT_DOUBLE_EQ(sheet(1).number(102, 7), 80);
    EXPECT_TRUE(m_prompter.shown().isEmpty()) << m_prompter.texts().join(u'|').toStdString();
}
