// A user set up in the rights window, from the program's start to storing a table:
// what each level needs works, what it must not do stays refused.
#include "core/AppContext.h"
#include "support/DbTestHelpers.h"
#include "exchange/DemoTables.h"
#include "table/ExchangeView.h"
#include "exchange/FillController.h"
#include "outline/ui/OutlineTreeWidget.h"
#include "support/ScriptedPrompter.h"
#include "exchange/StoreController.h"
#include "table/TableDocument.h"
#include "table/TableRef.h"
#include "core/db/TdmMSSQL.h"
#include "support/TestDatabases.h"
#include "catalogue/TfmIBRights.h"
#include "catalogue/TfmKisMain0.h"
#include "book/model/Workbook.h"

#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace dbtest;

namespace {

// The administrator types the name, picks the level and presses "Применить".
void GiveRights(const TestDatabases& dbs, const QString& user, bool readOnly) {
    // Opens both databases as their owner, because the rights dialog grants privileges through
    // this connection.
    ScriptedPrompter prompter;
    TdmMSSQL dm(prompter);
    dm.dbMain.setParams(dbs.factPath(), dbs.ownerUser(), dbs.ownerPassword());
    dm.dbTab.setParams(dbs.tabPath(), dbs.ownerUser(), dbs.ownerPassword());
    dm.dbMain.open();
    dm.dbTab.open();
    TfmIBRights dialog(dm, prompter);
    // The name is typed in lower case, and the user later logs in under the upper-case name.
    dialog.findChild<QLineEdit*>(QStringLiteral("edName"))->setText(user.toLower());
    // The first radio button gives the editing level and the second the read-only level.
    dialog.findChildren<QRadioButton*>().at(readOnly ? 1 : 0)->setChecked(true);
    dialog.findChild<QPushButton*>(QStringLiteral("bOK"))->click();
    // No prompt means the grants went through.
    EXPECT_TRUE(prompter.shown().isEmpty()) << prompter.texts().join('|').toStdString();
}

// Beds of the southern district in 2023 in the funds and on the territories table.
const QString kBedsSql = QStringLiteral("SELECT D2 FROM FD_DOLGAGR WHERE KOD1 = 3 AND KOD2 = 0 AND "
                                        "KODPOK = 1 AND KODPOK1 = 0 AND KODPOK2 = 0");
// kTerritories is the table key passed to TableRef::read; the other three address the beds cell
// through book.sheet(sheet).number(row, col).
constexpr int kTerritories = 1, kSouth = 3, kBedsRow = 101, kYear2023Col = 4;

// Starts the program as `user`, opens the territories table, fills it, changes the
// beds and stores. True when the store went through.
bool Walk(const TestDatabases& dbs, const QString& user, const QString& password,
          ScriptedPrompter& prompter) {
    AppContext::setProgramFolder(dbs.folder());
    const ZemrakConfig config(AppContext::configPath());
    // Saved with the tested user's own name and password, so create() and connectDatabases() log
    // in as that user and not as the owner.
    config.save(DatabaseTag::Main, dbs.factPath(), user, password);
    config.save(DatabaseTag::Tab, dbs.tabPath(), user, password);
    AppContext::setContinueStartup(true);
    TdmMSSQL dm(prompter);
    dm.create();
    TfmKisMain0 w(dm, prompter);
    EXPECT_TRUE(w.connectDatabases()) << prompter.texts().join('|').toStdString();
    auto* tree = w.findChild<OutlineTreeWidget*>(QStringLiteral("trvMaster"));
    EXPECT_TRUE(tree && tree->topLevelItemCount() > 0);
    // A clean start shows no prompt.
    EXPECT_TRUE(prompter.shown().isEmpty()) << prompter.texts().join('|').toStdString();

    Workbook book;
    TableDocument doc(dm, book, prompter);
    const std::optional<TableRef> table = TableRef::read(dm, kTerritories);
    EXPECT_TRUE(table.has_value());
    // No table under that key means the walk cannot go on and counts as a failed store.
    if (!table)
        return false;
    doc.open(*table);
    StoragePeriods lists;
    LoadStoragePeriods(dm, lists);
    ExchangeView view;
    ExchangeContext ctx{
        doc.model(), dm, prompter, view, lists, AggregationDirectoryCount(dm.dbMain), user};
    prompter.answer(Answer::Yes); // every sheet
    EXPECT_TRUE(FillController(ctx).fill()) << prompter.texts().join('|').toStdString();
    const std::unique_ptr<DbConnection> owner = dbs.connect(0);
    // The filled cell must equal the value the owner reads from the fact database.
    EXPECT_DOUBLE_EQ(book.sheet(kSouth).number(kBedsRow, kYear2023Col),
                     scalar(*owner, kBedsSql).toDouble());
    // Filling asked only the every-sheet question.
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("Заполнить все листы ?")});

    book.setNumber(kSouth, kBedsRow, kYear2023Col, 4321);
    prompter.answer(Answer::Yes).answer(Answer::No); // every sheet, not the empty cells
    // A read-only user gets false here, and the prompter's last text carries the refusal.
    const bool stored = StoreController(ctx).store();
    w.close();
    return stored;
}

class UserLevels : public ::testing::Test {
protected:
    void SetUp() override {
        // The demo tables are written as the owner before any rights are given, so both tests
        // start from the same data.
        ScriptedPrompter prompter;
        TdmMSSQL dm(prompter);
        dm.dbMain.setParams(m_dbs.factPath(), m_dbs.ownerUser(), m_dbs.ownerPassword());
        dm.dbTab.setParams(m_dbs.tabPath(), m_dbs.ownerUser(), m_dbs.ownerPassword());
        dm.dbMain.open();
        dm.dbTab.open();
        DemoTables::write(dm);
    }
    void TearDown() override {
        // Removes the config Walk wrote with the tested user's login and clears the program
        // folder.
        QFile::remove(AppContext::configPath());
        AppContext::setProgramFolder({});
    }
    QString beds() {
        // Read as the owner, so it works whatever rights the tested user has.
        const std::unique_ptr<DbConnection> owner = m_dbs.connect(0);
        return scalar(*owner, kBedsSql).toString();
    }

    TestDatabases m_dbs{true};
};

} // namespace

TEST_F(UserLevels, TheEditingLevelStartsFillsAndStores) {
    GiveRights(m_dbs, QStringLiteral("IVANOV"), false);
    ScriptedPrompter prompter;
    EXPECT_TRUE(Walk(m_dbs, QStringLiteral("IVANOV"), QStringLiteral("any"), prompter))
        << prompter.texts().join('|').toStdString();
    // The 4321 typed into the sheet reached the fact database.
    EXPECT_EQ(beds(), QStringLiteral("4321"));
}

TEST_F(UserLevels, TheReadingLevelStartsAndFillsButMayNotStore) {
    const QString before = beds();
    GiveRights(m_dbs, QStringLiteral("PETROV"), true);
    ScriptedPrompter prompter;
    EXPECT_FALSE(Walk(m_dbs, QStringLiteral("PETROV"), QStringLiteral("any"), prompter));
    ASSERT_FALSE(prompter.shown().isEmpty());
    EXPECT_TRUE(prompter.lastText().startsWith(
        QStringLiteral("Пользователь  PETROV  не  имеет  прав \r\nна  загрузку данных  в  ФД")))
        << prompter.lastText().toStdString();
    // The refused store left the beds value as it was.
    EXPECT_EQ(beds(), before);
}
