// The journal of the data funds on the demo databases: who changed a value and when,
// and taking a store back, through the editor's store, the journal's windows' controller
// and zemrak-batch, as the owner and as users given rights in the rights window.
#include "exchange/FundJournal.h"
#include "book/model/Workbook.h"
#include "core/ZemrakConfig.h"
#include "core/db/FundJournalSchema.h"
#include "core/db/TdmMSSQL.h"
#include "core/db/UserRights.h"
#include "exchange/DemoTables.h"
#include "exchange/JournalController.h"
#include "exchange/JournalPlaces.h"
#include "exchange/StoreController.h"
#include "support/DbTestHelpers.h"
#include "support/ScriptedPrompter.h"
#include "support/TestDatabases.h"
#include "table/ExchangeView.h"
#include "table/IdentModel.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include <map>

using namespace dbtest;

namespace {

// "Коечный фонд учреждений" (table 1) and a second table of the same identification
// (table 5): sheet 3 is the southern district, rows 101.. the indicators, columns 3..6
// the years 2022..2025.
constexpr int kTerritories = 1, kSecondTable = 5, kSouth = 3;
using Cell = std::pair<int, int>;
const Cell kBeds2023{101, 4}, kBeds2024{101, 5}, kRoundTheClock2023{102, 4};

struct Session {
    ScriptedPrompter prompter;
    TdmMSSQL dm{prompter};
    StoragePeriods lists;
    ExchangeView view;
};

class FundJournalRun : public ::testing::Test {
protected:
    void SetUp() override {
        m_owner = login(m_dbs.ownerUser());
        DemoTables::write(m_owner->dm);
        ASSERT_TRUE(FundJournalSchema::Ensure(m_owner->dm.dbMain));
    }

    std::unique_ptr<Session> login(const QString& user) {
        auto s = std::make_unique<Session>();
        s->dm.dbMain.setParams(m_dbs.factPath(), user, m_dbs.ownerPassword());
        s->dm.dbTab.setParams(m_dbs.tabPath(), user, m_dbs.ownerPassword());
        s->dm.dbMain.open();
        s->dm.dbTab.open();
        return s;
    }
    void giveRights(const QString& user, UserRights::Level level) {
        ASSERT_TRUE(UserRights::Apply(m_owner->dm, user, level).ok);
    }

    // What the user does in the editor: a table of that identification holding only
    // `cells` of the southern district is stored, all sheets, no empty cells. The store's id.
    qint64 store(Session& s, int table, const std::map<Cell, double>& cells) {
        Workbook book;
        DemoTables::buildTerritoryTable(book);
        for (const auto& [cell, value] : cells)
            book.setNumber(kSouth, cell.first, cell.second, value);
        IdentModel model(book, s.prompter);
        ExchangeContext ctx = context(s, model);
        FundJournalCommand journalled(s.dm.dbMain, table);
        s.prompter.answer(Answer::Yes).answer(Answer::No);
        EXPECT_TRUE(StoreController(ctx).store()) << s.prompter.texts().join('|').toStdString();
        return journalled.storeId();
    }
    // The southern district's values in the funds, as the server holds them ("" for none).
    std::map<Cell, QString> funds(Session& s) {
        std::map<Cell, QString> out;
        for (int r = 101; r <= 104; ++r)
            for (int c = 3; c <= 6; ++c)
                out[{r, c}] =
                    scalar(s.dm.dbMain,
                           QStringLiteral("SELECT D%1 FROM FD_DOLGAGR WHERE KOD1 = 3 AND KOD2 = 0 "
                                          "AND KODPOK = %2 AND KODPOK1 = 0 AND KODPOK2 = 0")
                               .arg(c - 2)
                               .arg(r - 100))
                        .toString();
        return out;
    }
    std::vector<FundJournal::Change> history(Session& s, Cell cell) {
        Workbook book;
        DemoTables::buildTerritoryTable(book);
        IdentModel model(book, s.prompter);
        ExchangeContext ctx = context(s, model);
        const auto request = JournalPlaces::At(ctx, kSouth, cell.first, cell.second);
        EXPECT_TRUE(request.has_value());
        FundJournal journal(s.dm.dbMain, ctx.aggrCount);
        return request ? journal.history(journal.placeOf(*request))
                       : std::vector<FundJournal::Change>{};
    }
    ExchangeContext context(Session& s, IdentModel& model) {
        LoadStoragePeriods(s.dm, s.lists);
        return {model,
                s.dm,
                s.prompter,
                s.view,
                s.lists,
                AggregationDirectoryCount(s.dm.dbMain),
                s.dm.dbMain.userName()};
    }

    TestDatabases m_dbs{true};
    std::unique_ptr<Session> m_owner;
};

// The funds as a sequence of stores and takings back implies them: a taking back puts
// the old value back where the store's value still stands, and lists the others.
struct Expected {
    std::map<Cell, QString> funds;
    std::map<qint64, std::map<Cell, std::pair<QString, QString>>> stores; // old, new

    void stored(qint64 id, const std::map<Cell, double>& cells) {
        for (const auto& [cell, value] : cells) {
            const QString text = QString::number(value);
            if (funds[cell] != text)
                stores[id][cell] = {funds[cell], text};
            funds[cell] = text;
        }
    }
    std::vector<Cell> takenBack(qint64 id, qint64 undo) {
        std::vector<Cell> left;
        for (const auto& [cell, change] : stores[id]) {
            if (funds[cell] != change.second) {
                left.push_back(cell);
                continue;
            }
            stores[undo][cell] = {change.second, change.first};
            funds[cell] = change.first;
        }
        return left;
    }
};

TEST_F(FundJournalRun, TwoUsersStoreOverlappingCellsAndOneTakesBackTheOthersStore) {
    giveRights(QStringLiteral("IVANOV"), UserRights::Level::All);
    std::unique_ptr<Session> ivanov = login(QStringLiteral("IVANOV"));
    Session& owner = *m_owner;
    Expected expected{funds(owner), {}};

    const std::map<Cell, double> first{
        {kBeds2023, 100}, {kBeds2024, 200}, {kRoundTheClock2023, 300}};
    const qint64 s1 = store(owner, kTerritories, first);
    expected.stored(s1, first);
    const std::map<Cell, double> second{{kBeds2023, 110}, {kBeds2024, 210}};
    const qint64 s2 = store(*ivanov, kSecondTable, second);
    expected.stored(s2, second);
    // Meanwhile the owner writes a third value over one of Ivanov's.
    const std::map<Cell, double> third{{kBeds2024, 222}};
    const qint64 s3 = store(owner, kTerritories, third);
    expected.stored(s3, third);
    ASSERT_TRUE(s1 > 0 && s2 > s1 && s3 > s2);

    FundJournal journal(owner.dm.dbMain, AggregationDirectoryCount(owner.dm.dbMain));
    const FundJournal::Undo undo = journal.undo(s2);
    ASSERT_GT(undo.store, s3);
    const std::vector<Cell> left = expected.takenBack(s2, undo.store);
    EXPECT_EQ(undo.restored, int(expected.stores[undo.store].size()));
    ASSERT_EQ(undo.left.size(), left.size());
    ASSERT_EQ(left, std::vector<Cell>{kBeds2024});
    EXPECT_EQ(FundJournal::shown(undo.left[0].current), QStringLiteral("222"));
    EXPECT_EQ(FundJournal::shown(undo.left[0].value.newValue), QStringLiteral("210"));
    EXPECT_EQ(funds(owner), expected.funds);
    EXPECT_EQ(journal.takenBackBy(s2), std::optional<qint64>(undo.store));
    EXPECT_EQ(journal.takenBackBy(s3), std::nullopt);

    // Taking back is a store of its own: Ivanov takes the taking back back.
    const FundJournal::Undo again =
        FundJournal(ivanov->dm.dbMain, AggregationDirectoryCount(ivanov->dm.dbMain))
            .undo(undo.store);
    EXPECT_TRUE(expected.takenBack(undo.store, again.store).empty());
    EXPECT_TRUE(again.left.empty());
    EXPECT_EQ(funds(owner), expected.funds);
    // Its taking back undone, s2's values are back: it stands as not taken back.
    EXPECT_EQ(journal.takenBackBy(s2), std::nullopt);
    EXPECT_EQ(journal.takenBackBy(undo.store), std::optional<qint64>(again.store));

    // The journal: every store, newest first, with its user, table and number of values.
    const std::vector<FundJournal::Store> stores = journal.stores();
    struct Row {
        qint64 id;
        QString user;
        int table;
        qint64 undoOf;
    };
    const std::vector<Row> rows{{again.store, QStringLiteral("IVANOV"), kSecondTable, undo.store},
                                {undo.store, QStringLiteral("SYSDBA"), kSecondTable, s2},
                                {s3, QStringLiteral("SYSDBA"), kTerritories, 0},
                                {s2, QStringLiteral("IVANOV"), kSecondTable, 0},
                                {s1, QStringLiteral("SYSDBA"), kTerritories, 0}};
    ASSERT_EQ(stores.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(stores[i].id, rows[i].id);
        EXPECT_EQ(stores[i].user, rows[i].user);
        EXPECT_EQ(stores[i].kodElmt, rows[i].table);
        EXPECT_EQ(stores[i].undoOf, rows[i].undoOf);
        EXPECT_EQ(stores[i].values, int(expected.stores[rows[i].id].size()));
    }
    // Each value's history, newest first, is the sequence of its changes.
    for (const Cell& cell : {kBeds2023, kBeds2024, kRoundTheClock2023}) {
        SCOPED_TRACE(cell.first * 100 + cell.second);
        std::vector<std::pair<qint64, std::pair<QString, QString>>> implied;
        for (auto it = expected.stores.rbegin(); it != expected.stores.rend(); ++it)
            if (it->second.count(cell))
                implied.emplace_back(it->first, it->second.at(cell));
        const std::vector<FundJournal::Change> changes = history(owner, cell);
        ASSERT_EQ(changes.size(), implied.size());
        for (size_t i = 0; i < implied.size(); ++i) {
            EXPECT_EQ(changes[i].store.id, implied[i].first);
            // A value the funds had not is no value.
            EXPECT_EQ(changes[i].oldValue.toString(), implied[i].second.first);
            EXPECT_EQ(changes[i].newValue.toString(), implied[i].second.second);
        }
    }

    // Another program's SQL into a column added after the triggers were made: the journal
    // follows the new column once the structure is ensured again, as adding a year does.
    exec(owner.dm.dbMain, QStringLiteral("ALTER TABLE FD_DOLGAGR ADD D5 VARCHAR(250)"));
    ASSERT_TRUE(FundJournalSchema::Ensure(owner.dm.dbMain));
    exec(owner.dm.dbMain,
         QStringLiteral("UPDATE FD_DOLGAGR SET D5 = '77' WHERE KOD1 = 3 AND "
                        "KOD2 = 0 AND KODPOK = 1 AND KODPOK1 = 0 AND KODPOK2 = 0"));
    const FundJournal::Store other = journal.stores().front();
    EXPECT_EQ(other.kodElmt, 0);
    EXPECT_EQ(other.user, QStringLiteral("SYSDBA"));
    EXPECT_EQ(other.values, 1);
    const std::vector<FundJournal::Value> values = journal.values(other.id);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].place.field, 5);
    EXPECT_EQ(values[0].newValue.toString(), QStringLiteral("77"));
}

// Reading the journal needs the right to read the funds, taking a store back the right to
// change them: the server keeps the rule, and the windows' controller and zemrak-batch
// tell a refusal in the same words; nothing of the funds changes.
TEST_F(FundJournalRun, RightsToReadAndToTakeBackAreThoseOfTheFunds) {
    const qint64 stored = store(*m_owner, kTerritories, {{kBeds2023, 4321}});
    ASSERT_GT(stored, 0);
    giveRights(QStringLiteral("PETROV"), UserRights::Level::ReadOnlyDirectories);
    const auto before = funds(*m_owner);
    struct Door {
        QString user;
        bool mayRead;
    };
    for (const Door& door :
         {Door{QStringLiteral("PETROV"), true}, Door{QStringLiteral("SIDOROV"), false}}) {
        SCOPED_TRACE(door.user.toStdString());
        std::unique_ptr<Session> s = login(door.user);
        JournalController controller(s->dm, s->prompter);
        const auto stores = controller.stores();
        EXPECT_EQ(stores.has_value(), door.mayRead);
        if (!door.mayRead) {
            EXPECT_TRUE(s->prompter.lastText().startsWith(
                QStringLiteral("Пользователь не имеет прав на чтение журнала загрузок")))
                << s->prompter.lastText().toStdString();
        }
        s->prompter.answer(Answer::Yes);
        const qsizetype shownBefore = s->prompter.texts().size();
        EXPECT_FALSE(controller.undo(stored));
        // One who may not even read the journal is refused before any question.
        EXPECT_EQ(
            s->prompter.texts().mid(shownBefore, s->prompter.texts().size() - shownBefore - 1),
            door.mayRead ? QStringList{JournalController::undoQuestion(stored)} : QStringList{});
        EXPECT_TRUE(s->prompter.lastText().startsWith(
            QStringLiteral("Пользователь не имеет прав на отмену загрузки %1").arg(stored)))
            << s->prompter.lastText().toStdString();

        const QString ini = QDir(m_dbs.folder()).filePath(door.user + QStringLiteral(".INI"));
        ZemrakConfig config(ini);
        config.save(DatabaseTag::Main, m_dbs.factPath(), door.user, m_dbs.ownerPassword());
        config.save(DatabaseTag::Tab, m_dbs.tabPath(), door.user, m_dbs.ownerPassword());
        QProcess batch;
        batch.start(QStringLiteral(ZEMRAK_BATCH),
                    {QStringLiteral("undo-store"), QStringLiteral("--store"),
                     QString::number(stored), QStringLiteral("--ini"), ini});
        ASSERT_TRUE(batch.waitForFinished(120000));
        EXPECT_EQ(batch.exitCode(), 1);
        const QString said = QString::fromLocal8Bit(batch.readAllStandardError());
        EXPECT_TRUE(said.contains(
            door.mayRead ? QStringLiteral("Пользователь не имеет прав на отмену загрузки")
                         : QStringLiteral("Пользователь не имеет прав на")))
            << said.toStdString();
    }
    EXPECT_EQ(funds(*m_owner), before);
    EXPECT_EQ(FundJournal(m_owner->dm.dbMain, 0).stores().size(), 1u);
}

} // namespace
