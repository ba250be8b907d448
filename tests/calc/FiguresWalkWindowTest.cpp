#include "support/DbTestHelpers.h"
#include "exchange/DemoTables.h"
#include "exchange/ExchangeQuestions.h"
#include "table/ident/IdentOptions.h"
#include "support/ScriptedPrompter.h"
#include "book/view/TBook.h"
#include "calc/ui/TFmPrior.h"
#include "table/TableLayout.h"
#include "table/TableRef.h"
#include "core/db/TdmMSSQL.h"
#include "support/TestDatabases.h"
#include "editor/TfmKisTabl.h"
#include "book/model/Workbook.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <tuple>

using namespace TableLayout;

// A seeded walk of user steps over "Коечный фонд районов: итог и доли" (a region over its
// districts by levels): fill, collect, "Пересчет" with and without "Собрать уровни", typing,
// undo, redo, sorting, expanding the districts into their objects, laying an object list
// into the title, saving and reopening, storing. After every recalculation each total
// equals its own part plus its components, computed here from scratch with the own parts
// followed by the walk itself; after every undo and redo the table is what it was; after
// every store the funds, read with plain SQL, hold the screen (a total its own part).
// ZEMRAK_WALK_STEPS sets a longer walk.
namespace {

constexpr int kTable = 6;
constexpr int kYears = 4; // columns C … F, long-term columns D1 … D4

// A cell by its row's name: sorting and expanding move the rows, the own parts go along.
struct CellKey {
    uint32_t sheet; // the sheet's id: laying a list renumbers the sheets
    QString row;    // the side's name of the row
    int col;
    bool operator<(const CellKey& o) const {
        return std::tie(sheet, row, col) < std::tie(o.sheet, o.row, o.col);
    }
};

// What the walk knows of the totals: the own part of each total entered under "Собрать
// уровни" and the sum entered there.
struct OwnParts {
    std::map<CellKey, double> own;
    std::map<CellKey, double> entered;
};

// Everything an undo must bring back, as the user sees it.
struct Shown {
    QStringList sheets; // per instance sheet: tab name, then every body entry
    int list = 0;       // CAT.KODSPIS
    OwnParts parts;
    bool operator==(const Shown& o) const { return sheets == o.sheets && list == o.list; }
    friend void PrintTo(const Shown& s, std::ostream* out) {
        *out << "list " << s.list << "; " << s.sheets.join(QStringLiteral(" || ")).toStdString();
    }
};

// Answers as the walking user does: every sheet, no empty cells, no recalculation before
// a store (the walk recalculates on its own steps), "Да" to the rest.
class WalkPrompter : public ScriptedPrompter {
public:
    Answer ask(const QString& text, QuestionButtons, Answer, const QString&) override {
        asked << text;
        if (text == ExchangeQuestions::storeEmptyCells() ||
            text == ExchangeQuestions::recalculateBeforeStoring())
            return Answer::No;
        return Answer::Yes;
    }
    void message(const QString& text, const QString&, PromptIcon) override { told << text; }
    QStringList asked, told;
};

class FiguresWalk : public ::testing::Test {
protected:
    void SetUp() override {
        dbs.openBoth(dm);
        ASSERT_EQ(DemoTables::write(dm), 4);
        m_options = CurrentIdentOptions();
        CurrentIdentOptions().showEachTime = false;
        CurrentIdentOptions().transferNames = true;
        w = std::make_unique<TfmKisTabl>(dm, prompter);
        reopen();
    }
    void TearDown() override {
        TFmPrior::FmPrior().SborUr->setChecked(false);
        CurrentIdentOptions() = m_options;
    }

    // The demo table as it was first written, linked to no list.
    void freshTable() {
        dbtest::exec(dm.dbTab,
                     QStringLiteral("UPDATE CAT SET TABF1 = NULL, KODSPIS = 0 WHERE KODELMT = :K"),
                     {{"K", kTable}});
        DemoTables::write(dm);
        reopen();
        m_parts = {};
    }
    void reopen() {
        w->openTable(TableRef::read(dm, kTable).value_or(TableRef{}));
        // Fill and collect leave the totals to the walk's own "Пересчет".
        QAction* autoCalc = action("AutoCalc");
        if (autoCalc->isChecked())
            autoCalc->trigger();
    }
    QAction* action(const char* name) { return w->action(QString::fromLatin1(name)); }
    void trigger(const char* name) { action(name)->trigger(); }
    Workbook& book() { return w->Book->workbook(); }
    IdentModel& model() { return w->document().model(); }
    int instances() { return model().instanceCount(); }
    int lastBodyRow() {
        int last = model().firstBodyRow();
        for (int s = 1; s <= book().sheetCount(); ++s)
            last = std::max(last, book().sheet(s).lastRow());
        return last;
    }
    int level(int row) {
        const CellValue v = book().sheet(model().rowIdentSheet()).value(row, levelCol());
        return v.type == CellValue::Number ? int(v.number) : 0;
    }
    static int levelCol() { return rowSlotColumn(Slot::Level); }
    static double numberAt(const Sheet& s, int row, int col) {
        const CellValue v = s.value(row, col);
        return v.type == CellValue::Number ? v.number : 0;
    }
    // A right click on (row, col) of the active sheet, then pop-up item `item`.
    void popItem(int row, int col, int item) {
        emit w->Book->OnRClick(row, col);
        auto* a = w->PopMenu->findChild<QAction*>(QStringLiteral("PopItem%1").arg(item));
        ASSERT_NE(a, nullptr);
        w->PopMenu->close();
        a->trigger();
    }

    Shown shown() {
        Shown s;
        s.parts = m_parts;
        const int first = model().firstBodyRow(), last = lastBodyRow();
        for (int i = 1; i <= instances(); ++i) {
            const Sheet& sh = book().sheet(i);
            QStringList cells{sh.name(), sh.entry(int(TitleRow::Object), kTitleValueCol)};
            for (int r = first; r <= last; ++r)
                for (int c = kSideCol; c < kFirstDataCol + kYears; ++c)
                    cells << sh.entry(r, c);
            s.sheets << cells.join(u'|');
        }
        s.list =
            dbtest::scalar(dm.dbTab, QStringLiteral("SELECT KODSPIS FROM CAT WHERE KODELMT = :K"),
                           {{"K", kTable}})
                .toInt();
        return s;
    }

    // The totals of one instance sheet after a run, from its figures before the run: the
    // walk from the deepest level up, as the totals are defined ("Вверху": a line one level
    // above the line below it totals the deeper lines after it).
    void expectTotals(int sheetIndex, const std::map<std::pair<int, int>, double>& before,
                      bool collect) {
        const Sheet& s = book().sheet(sheetIndex);
        const int first = model().firstBodyRow(), last = lastBodyRow();
        std::vector<int> levels;
        int deepest = 1;
        for (int r = first; r <= last; ++r) {
            levels.push_back(level(r));
            deepest = std::max(deepest, levels.back());
        }
        std::map<std::pair<int, int>, double> expected = before;
        std::set<std::pair<int, int>> totals; // the cells checked: formulas of rows move others
        for (int c = kFirstDataCol; c < kFirstDataCol + kYears; ++c) {
            double acc = 0;
            for (int depth = deepest; depth >= 2; --depth) {
                for (int i = int(levels.size()) - 1; i >= 0; --i) {
                    const int row = first + i;
                    if (levels[size_t(i)] == depth) {
                        acc += expected[{row, c}];
                    } else if (levels[size_t(i)] == depth - 1 && i + 1 < int(levels.size()) &&
                               levels[size_t(i) + 1] == depth) {
                        const CellKey key{s.id(), s.text(row, kSideCol), c};
                        totals.insert({row, c});
                        if (acc != 0) {
                            const double was = before.at({row, c});
                            const auto entered = m_parts.entered.find(key);
                            const double own =
                                entered != m_parts.entered.end() && entered->second == was
                                    ? m_parts.own.at(key)
                                    : was;
                            expected[{row, c}] = acc + (collect ? own : 0);
                            if (collect) {
                                m_parts.own[key] = own;
                                m_parts.entered[key] = acc + own;
                            } else {
                                m_parts.own.erase(key);
                                m_parts.entered.erase(key);
                            }
                        }
                        acc = 0;
                    }
                }
            }
        }
        for (const auto& at : totals)
            EXPECT_DOUBLE_EQ(numberAt(s, at.first, at.second), expected[at])
                << "sheet " << sheetIndex << " " << at.first << ":" << at.second;
    }
    std::map<std::pair<int, int>, double> figures(int sheetIndex) {
        std::map<std::pair<int, int>, double> f;
        const Sheet& s = book().sheet(sheetIndex);
        for (int r = model().firstBodyRow(); r <= lastBodyRow(); ++r)
            for (int c = kFirstDataCol; c < kFirstDataCol + kYears; ++c)
                f[{r, c}] = numberAt(s, r, c);
        return f;
    }
    void recalc(bool allPages, bool collect) {
        TFmPrior::FmPrior().SborUr->setChecked(collect);
        // The tick holds for every table: the status bar says so while it is on.
        EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("StPanelLevels"))->isVisibleTo(w.get()),
                  collect);
        QList<int> sheets;
        for (int i = 1; i <= instances(); ++i)
            if (allPages || i == book().activeSheetIndex())
                sheets << i;
        std::map<int, std::map<std::pair<int, int>, double>> before;
        for (int i : sheets)
            before[i] = figures(i);
        trigger(allPages ? "AllPages" : "ThisPage");
        for (int i : sheets)
            expectTotals(i, before[i], collect);
    }

    // Every figure a store wrote, read back with SQL: the sheets without a title object
    // name their rows' nodes (KOD1) and objects; a total entered under "Собрать уровни"
    // stores its own part, every other cell what it shows. Zeros and blanks are not stored.
    void expectFundsEqualScreen() {
        const int indicator = int(book().sheet(1).number(int(TitleRow::Indicator), kTitleValueCol));
        const Sheet& rows = book().sheet(model().rowIdentSheet());
        for (int i = 1; i <= instances(); ++i) {
            const Sheet& s = book().sheet(i);
            if (numberAt(s, int(TitleRow::Object), kTitleValueCol) != 0)
                continue;
            for (int r = model().firstBodyRow(); r <= lastBodyRow(); ++r) {
                const double code = numberAt(rows, r, rowSlotColumn(Slot::Object));
                const int type = int(numberAt(rows, r, rowSlotColumn(Slot::ObjectType)));
                if (code <= 0 || (type != 1 && type != kObjectsDirectoryType))
                    continue;
                for (int c = kFirstDataCol; c < kFirstDataCol + kYears; ++c) {
                    const CellKey key{s.id(), s.text(r, kSideCol), c};
                    const double screen = numberAt(s, r, c);
                    const auto entered = m_parts.entered.find(key);
                    const double stored =
                        entered != m_parts.entered.end() && entered->second == screen
                            ? m_parts.own.at(key)
                            : screen;
                    if (stored == 0)
                        continue;
                    const QString sql =
                        type == 1 ? QStringLiteral("SELECT CAST(D%1 AS DOUBLE PRECISION) FROM "
                                                   "FD_DOLGAGR WHERE KOD1 = :K AND KOD2 = 0 AND "
                                                   "KODPOK = :P AND KODPOK1 = 0 AND KODPOK2 = 0")
                                  : QStringLiteral("SELECT CAST(D%1 AS DOUBLE PRECISION) FROM "
                                                   "FD_DOLGELM WHERE KODFOLDER = :K AND "
                                                   "KODPOK = :P AND KODPOK1 = 0 AND KODPOK2 = 0");
                    const double fund = dbtest::scalar(dm.dbMain, sql.arg(c - kFirstDataCol + 1),
                                                       {{"K", code}, {"P", indicator}})
                                            .toDouble();
                    EXPECT_DOUBLE_EQ(fund, stored) << "sheet " << i << " " << r << ":" << c;
                }
            }
        }
    }

    // The districts (rows of directory 1, level 2) expanded into their objects below them.
    void expand() {
        const int first = model().firstBodyRow();
        int from = 0, to = 0;
        for (int r = first; r <= lastBodyRow(); ++r) {
            if (level(r) > 2)
                return; // expanded already
            if (level(r) == 2) {
                from = from ? from : r;
                to = r;
            }
        }
        if (from == 0)
            return;
        mode("mIdBok");
        CurrentIdentOptions().identMode = PlacementMode::Expand;
        const int col = rowSlotColumn(Slot::Object);
        w->Book->setSelection(from, col, to, col);
        // The objects directory follows the two aggregation ones.
        act([&] { popItem(from, col, 3); }, true);
        mode("mIdBok");
    }
    // "Центральные районные больницы" laid into the title, one sheet per hospital.
    void layList() {
        const int list =
            dbtest::scalar(dm.dbMain, QStringLiteral("SELECT KODSPIS FROM SPIS WHERE NAME = "
                                                     "'Центральные районные больницы'"))
                .toInt();
        const int before =
            dbtest::scalar(dm.dbMain, QStringLiteral("SELECT COUNT(*) FROM SPIS WHERE NAME < "
                                                     "'Центральные районные больницы'"))
                .toInt();
        mode("mIdZag");
        act([&] { popItem(int(TitleRow::Object), kTitleValueCol, 4 + before); }, true);
        mode("mIdZag");
        ASSERT_EQ(dbtest::scalar(dm.dbTab,
                                 QStringLiteral("SELECT KODSPIS FROM CAT WHERE KODELMT = :K"),
                                 {{"K", kTable}})
                      .toInt(),
                  list);
        // Each tab names the object its sheet holds.
        for (int i = 1; i <= instances(); ++i)
            EXPECT_EQ(book().sheet(i).name().toStdString(),
                      book().sheet(i).text(kLastTitleRow, kTitleValueCol).left(31).toStdString())
                << i;
    }

    // One user command: the steps it leaves in the window's undo history are kept here
    // with what the table was before each (unknown between the steps of one command). A
    // pick from a directory or a list laid is one command the user takes back at once.
    void mode(const char* name) {
        const int before = book().undoStack().count();
        act([&] { trigger(name); }, false);
        // Entering or leaving a mode is no edit: nothing the next "Отменить" would take back.
        EXPECT_EQ(book().undoStack().count(), before) << name;
    }
    void act(const std::function<void()>& command, bool oneStep) {
        const int before = book().undoStack().count();
        const Shown was = shown();
        command();
        const UndoStack& stack = book().undoStack();
        const int after = stack.count();
        if (after == 0 && !stack.canRedo()) {
            // Filling, collecting and storing cannot be taken back: the history is gone.
            m_done.clear();
            m_undone.clear();
        } else if (after > before) {
            m_done.push_back(was);
            for (int i = before + 1; i < after; ++i)
                m_done.push_back(std::nullopt);
            if (oneStep) {
                EXPECT_EQ(after - before, 1) << "one command, one step to take back";
            }
            m_undone.clear();
        }
    }
    std::vector<std::optional<Shown>> m_done, m_undone; // beside the window's undo history

    TestDatabases dbs{true};
    WalkPrompter prompter;
    TdmMSSQL dm{prompter};
    std::unique_ptr<TfmKisTabl> w;
    IdentOptions m_options;
    OwnParts m_parts;
};

int walkSteps() {
    const int steps = qEnvironmentVariableIntValue("ZEMRAK_WALK_STEPS");
    return steps > 0 ? steps : 600;
}

} // namespace

TEST_F(FiguresWalk, EveryTotalHoldsItsOwnPartAndItsComponentsAfterAnySequence) {
    enum Step { Fill, Collect, Recalc, Type, Undo, Redo, Sort, Expand, Lay, Reopen, Store };
    // How often each step is taken. Sorting mixes the levels and laying a list replaces the
    // sheets: rarer, so that totals keep being met between them.
    const std::vector<std::pair<Step, int>> weights{
        {Fill, 3}, {Collect, 1}, {Recalc, 6}, {Type, 5},   {Undo, 4}, {Redo, 2},
        {Sort, 1}, {Expand, 2},  {Lay, 1},    {Reopen, 2}, {Store, 3}};
    std::vector<Step> deck;
    for (const auto& [stepKind, weight] : weights)
        deck.insert(deck.end(), size_t(weight), stepKind);
    // The table starts afresh now and then: a walk of episodes.
    constexpr int kEpisode = 60;
    std::mt19937 random(54);
    const int steps = walkSteps();
    for (int step = 0; step < steps && !HasFailure(); ++step) {
        if (step > 0 && step % kEpisode == 0) {
            freshTable();
            m_done.clear();
            m_undone.clear();
        }
        const Step kind = deck[std::uniform_int_distribution<size_t>(0, deck.size() - 1)(random)];
        QString what;
        switch (kind) {
        case Fill:
            what = QStringLiteral("fill");
            act([&] { trigger("imLoadTabl"); }, false);
            break;
        case Collect:
            what = QStringLiteral("collect");
            act([&] { trigger("imCalcAgr"); }, false);
            break;
        case Recalc: {
            const bool all = random() % 2, collect = random() % 4 != 0;
            what = QStringLiteral("recalc all=%1 collect=%2").arg(all).arg(collect);
            act([&] { recalc(all, collect); }, true);
            break;
        }
        case Type: {
            // Half of the time the region's total, else a district.
            const int first = model().firstBodyRow();
            const int row = random() % 2 ? first : first + 1 + int(random() % 3);
            const int col = kFirstDataCol + int(random() % kYears);
            const int value = std::uniform_int_distribution<int>(1, 999)(random);
            what = QStringLiteral("type %1 at %2:%3").arg(value).arg(row).arg(col);
            act(
                [&] {
                    w->Book->setActiveCell(row, col);
                    w->Book->commitEntry(QString::number(value));
                },
                true);
            break;
        }
        case Undo:
        case Redo: {
            const bool undo = kind == Undo;
            what = undo ? QStringLiteral("undo") : QStringLiteral("redo");
            if (!action(undo ? "Mundo" : "Mredo")->isEnabled())
                continue;
            const Shown was = shown();
            trigger(undo ? "Mundo" : "Mredo");
            auto& from = undo ? m_done : m_undone;
            auto& to = undo ? m_undone : m_done;
            ASSERT_FALSE(from.empty()) << step << " " << what.toStdString();
            if (from.back()) {
                EXPECT_EQ(shown(), *from.back()) << step << " " << what.toStdString();
                m_parts = from.back()->parts;
            }
            to.push_back(was);
            from.pop_back();
            continue;
        }
        case Sort: {
            what = QStringLiteral("sort");
            const int first = model().firstBodyRow();
            const int col = kFirstDataCol + int(random() % kYears);
            w->Book->setSelection(first, col, first, col);
            const char* order = random() % 2 ? "SBSortDn" : "SBSortUp";
            act([&] { trigger(order); }, true);
            break;
        }
        case Expand:
            what = QStringLiteral("expand");
            expand();
            break;
        case Lay:
            // Late in an episode: the sheets it lays are walked a little, then replaced.
            if (step % kEpisode < kEpisode - 15)
                continue;
            what = QStringLiteral("lay a list");
            layList();
            break;
        case Reopen:
            what = QStringLiteral("save and reopen");
            trigger("imSave");
            reopen();
            m_done.clear();
            m_undone.clear();
            continue;
        case Store:
            what = QStringLiteral("store");
            act([&] { trigger("imUnLoadTabl"); }, false);
            expectFundsEqualScreen();
            break;
        }
        if (HasFailure())
            ADD_FAILURE() << "step " << step << ": " << what.toStdString()
                          << "; told: " << prompter.told.join(u'|').toStdString();
    }
}
