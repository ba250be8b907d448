// The collections window over the scale data set (300 collections, 3 000 identified
// tables). startup_tree_3000_tables: from opening the two connections to the painted
// tree, against opening them and running bare every SELECT without parameters that the
// window's start ran (the same rows read, no window). open_collection_100_tables: the
// collection of 100 tables opened into the painted grid, against the grid's SELECT of
// the same rows (up to the grid holding them; the time until the window has painted
// them is printed beside), the best of five opens against the best of five reads. Each
// ceiling is twice its reference in the same run.
#include "core/AppContext.h"
#include "BenchPrompter.h"
#include "BenchSupport.h"
#include "core/db/DbConnection.h"
#include "core/db/DbStatement.h"
#include "core/db/DbTransaction.h"
#include "outline/ui/OutlineTreeWidget.h"
#include "ScaleBenchData.h"
#include "outline/ui/TMyDBGrid.h"
#include "core/db/TdmMSSQL.h"
#include "catalogue/TfmKisMain0.h"
#include "core/ZemrakConfig.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QTemporaryDir>
#include <QTreeWidgetItemIterator>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

const QString kUser = QStringLiteral("SYSDBA");
constexpr int kOpens = 5; // the collection opened, and its rows read bare, this often
const QString kPassword = QStringLiteral("quillbark");

double msSince(const QElapsedTimer& clock) {
    return clock.nsecsElapsed() / 1e6;
}

// Reads every value of every row, as a window would to show them.
qsizetype readAll(DbStatement& q) {
    qsizetype chars = 0;
    q.open();
    for (q.first(); !q.eof(); q.next())
        for (int i = 0; i < q.fieldNames().size(); ++i)
            chars += q.value(i).toString().size();
    q.close();
    return chars;
}

bool isBareSelect(const QString& sql) {
    return sql.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) &&
           !sql.contains(QLatin1Char('?')) && !sql.contains(QLatin1Char(':'));
}

struct Run {
    double startup = 0;
    double open = 0;        // the grid holds the rows, the commands are set
    double openPainted = 0; // and the window has painted them
    int tables = 0;
    QStringList factSelects, tabSelects;
};

Run startWindow(const ScaleDatabases& dbs) {
    BenchPrompter prompter(Answer::Cancel);
    auto dm = std::make_unique<TdmMSSQL>(prompter);
    dm->dbMain.setParams(dbs.fact, kUser, kPassword);
    dm->dbTab.setParams(dbs.tab, kUser, kPassword);
    Run run;
    QElapsedTimer clock;
    clock.start();
    dm->dbTab.open();
    dm->dbMain.open();
    auto window = std::make_unique<TfmKisMain0>(*dm, prompter);
    if (!window->connectDatabases())
        std::fprintf(stderr, "the window did not connect\n");
    window->show();
    QApplication::processEvents();
    auto* tree = window->findChild<OutlineTreeWidget*>(QStringLiteral("trvMaster"));
    auto* grid = window->findChild<TMyDBGrid*>(QStringLiteral("dgSlave"));
    tree->viewport()->repaint();
    run.startup = msSince(clock);
    if (tree->topLevelItemCount() == 0)
        std::fprintf(stderr, "the tree is empty\n");
    for (const QString& sql : dm->dbMain.preparedTexts())
        if (isBareSelect(sql))
            run.factSelects << sql;
    for (const QString& sql : dm->dbTab.preparedTexts())
        if (isBareSelect(sql))
            run.tabSelects << sql;

    const auto find = [&](int collection) {
        const QString name = QStringLiteral("Сборник %1").arg(collection);
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->text(0) == name)
                return *it;
        std::fprintf(stderr, "no %s in the tree\n", qPrintable(name));
        std::exit(1);
    };
    // A collection opened before, as in a session: the window's statements are prepared.
    const int large = ScaleDataSet::largeCollection(dbs.size);
    tree->setCurrentItem(find(large + 1));
    emit tree->itemDoubleClicked(tree->currentItem(), 0);
    // Opened as often as the reference reads its rows, the best kept alike.
    run.open = run.openPainted = 1e300;
    for (int i = 0; i < kOpens; ++i) {
        QFocusEvent backToTree(QEvent::FocusIn);
        QApplication::sendEvent(tree, &backToTree);
        tree->setCurrentItem(find(large));
        QApplication::processEvents();
        clock.restart();
        emit tree->itemDoubleClicked(tree->currentItem(), 0);
        run.open = std::min(run.open, msSince(clock));
        QApplication::processEvents();
        grid->viewport()->repaint();
        run.openPainted = std::min(run.openPainted, msSince(clock));
    }
    run.tables = grid->model() ? grid->model()->rowCount() : 0;
    window.reset();
    dm.reset();
    return run;
}

double bareStartup(const ScaleDatabases& dbs, const Run& run) {
    QElapsedTimer clock;
    clock.start();
    qsizetype chars = 0;
    DbConnection tab(QStringLiteral("dbTab"), 1);
    DbConnection fact(QStringLiteral("dbMain"), 0);
    tab.setParams(dbs.tab, kUser, kPassword);
    fact.setParams(dbs.fact, kUser, kPassword);
    tab.open();
    fact.open();
    for (const auto& [db, texts] : {std::pair{&fact, run.factSelects}, {&tab, run.tabSelects}})
        RunInTransaction(*db, [&] {
            for (const QString& sql : texts) {
                DbStatement& q = db->statement(QStringLiteral("bench_bare"));
                q.setSql(sql);
                chars += readAll(q);
            }
        });
    const double ms = msSince(clock);
    fact.close();
    tab.close();
    return chars >= 0 ? ms : 0;
}

double bareCollection(const ScaleDatabases& dbs) {
    BenchPrompter prompter(Answer::Cancel);
    TdmMSSQL dm(prompter);
    dm.dbTab.setParams(dbs.tab, kUser, kPassword);
    dm.dbTab.open();
    DbStatement& q = dm.dbTab.statement(QStringLiteral("bench_cat"));
    q.setSql(dm.query(QStringLiteral("quCAT")).sql());
    q.setParam(QStringLiteral("KODFOLDER"), ScaleDataSet::largeCollection(dbs.size));
    readAll(q); // prepared once, as the window's statement is
    return bestMs(kOpens, [&] { RunInTransaction(dm.dbTab, [&] { readAll(q); }); });
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const ScaleDatabases dbs = scaleDatabases(QStringLiteral("full"), ScaleSize{});
    QTemporaryDir folder;
    AppContext::setProgramFolder(folder.path());
    QString error;
    if (!ZemrakConfig(AppContext::configPath())
             .save({{DatabaseTag::Main, dbs.fact, kUser, kPassword},
                    {DatabaseTag::Tab, dbs.tab, kUser, kPassword}},
                   &error))
        std::fprintf(stderr, "%s\n", qPrintable(error));

    Run best;
    double bare = 1e300;
    best.startup = best.open = best.openPainted = 1e300;
    for (int i = 0; i < 3; ++i) {
        const Run run = startWindow(dbs);
        if (run.tables != ScaleDataSet::kLargeCollectionTables)
            std::fprintf(stderr, "the collection showed %d tables\n", run.tables);
        best.startup = std::min(best.startup, run.startup);
        best.open = std::min(best.open, run.open);
        best.openPainted = std::min(best.openPainted, run.openPainted);
        best.factSelects = run.factSelects;
        best.tabSelects = run.tabSelects;
        // In turns with the window, so that both meet the same load.
        bare = std::min(bare, bareStartup(dbs, run));
    }
    std::printf("startup SELECTs: %s\n",
                qPrintable((best.factSelects + best.tabSelects).join(QStringLiteral(" | "))));
    report("startup_tree_3000_tables", best.startup, "ms", 2 * bare);
    const double bareOpen = bareCollection(dbs);
    report("open_collection_100_tables", best.open, "ms", 2 * bareOpen);
    // Painting the window again costs the same whatever the collection holds.
    std::printf("open_collection_100_tables with the window painted: %.4g ms\n", best.openPainted);
    return 0;
}
