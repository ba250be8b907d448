// Pasting a collection of 200 tables with 100 KB workbooks, against copying the same
// workbooks with a bare INSERT ... SELECT per table in one transaction.
#include "BenchPrompter.h"
#include "BenchSupport.h"
#include "catalogue/CollectionsController.h"
#include "catalogue/CopyPasteController.h"
#include "core/db/DbTransaction.h"
#include "outline/ElementOperations.h"
#include "outline/ElementRowSet.h"
#include "outline/OutlineEngine.h"
#include "core/Prompter.h"
#include "core/db/TdmMSSQL.h"
#include "support/TestDatabases.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <cstdio>
#include <vector>

namespace {

// Runs spInsertSBR on dbTab in its own transaction and returns its KOD_FOLDER output. Parameters
// left from an earlier call are cleared before NPP, name and level 1 are set.
int insertFolder(TdmMSSQL& dm, int npp, const QString& name) {
    DbProcedure& p = dm.storedProc(QStringLiteral("spInsertSBR"));
    p.clearParams();
    p.setParam(QStringLiteral("NPP"), npp);
    p.setParam(QStringLiteral("NAMEFOLDER"), name);
    p.setParam(QStringLiteral("NLEVEL"), 1);
    RunInTransaction(dm.dbTab, [&] { p.execute(); });
    return p.output(QStringLiteral("KOD_FOLDER")).toInt();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int tables = 200;
    TestDatabases dbs;
    // Every prompt in this run is answered with Cancel.
    BenchPrompter prompter(Answer::Cancel);
    TdmMSSQL dm(prompter);
    dm.dbMain.setParams(dbs.factPath(), TestDatabases::user(), TestDatabases::password());
    dm.dbTab.setParams(dbs.tabPath(), TestDatabases::user(), TestDatabases::password());
    dm.dbMain.open();
    dm.dbTab.open();
    dm.registerInstance();

    // There are three folders. S holds the 200 source tables. T is where the pastes go. U receives
    // the bare copies.
    const int source = insertFolder(dm, 100, QStringLiteral("S"));
    insertFolder(dm, 200, QStringLiteral("T"));
    const int bare = insertFolder(dm, 300, QStringLiteral("U"));
    std::vector<int> keys;
    DbStatement& blob = dm.dbTab.statement(QStringLiteral("bench_blob"));
    blob.setSql(QStringLiteral("UPDATE CAT SET TABF1 = :B WHERE KODELMT = :K"));
    // Each table is inserted with NPP i*100 into folder S. Its new KOD_ELMT is appended to keys,
    // and in the same transaction a 100 KB blob is written into its TABF1.
    for (int i = 1; i <= tables; ++i) {
        DbProcedure& p = dm.storedProc(QStringLiteral("spInsertCAT"));
        p.clearParams();
        p.setParam(QStringLiteral("NPP"), i * 100);
        p.setParam(QStringLiteral("KODFOLDER"), source);
        p.setParam(QStringLiteral("NAMEFOLDER"), QStringLiteral("t%1").arg(i));
        p.setParam(QStringLiteral("KODALT"), QString());
        // Each byte is drawn separately from the global random generator.
        QByteArray bytes(100 * 1024, Qt::Uninitialized);
        for (char& c : bytes)
            c = char(QRandomGenerator::global()->bounded(256));
        RunInTransaction(dm.dbTab, [&] {
            p.execute();
            keys.push_back(p.output(QStringLiteral("KOD_ELMT")).toInt());
            blob.setParam(QStringLiteral("B"), bytes);
            blob.setParam(QStringLiteral("K"), keys.back());
            blob.execute();
        });
    }

    // Each row is copied under a new key from generator GET_KOD_CAT into folder :F, with ISINUSE 0
    // and an empty PAROL. NPP, name, codes and the TABF1 blob come across unchanged.
    DbStatement& copy = dm.dbTab.statement(QStringLiteral("bench_copy"));
    copy.setSql(
        QStringLiteral("INSERT INTO CAT (KODELMT, NPP, KODFOLDER, NAMEFOLDER, KODALT, "
                       "KODSPIS, ISINUSE, PAROL, TABF1) SELECT GEN_ID(GET_KOD_CAT, 1), NPP, "
                       ":F, NAMEFOLDER, KODALT, KODSPIS, 0, '', TABF1 FROM CAT WHERE "
                       "KODELMT = :K"));
    // All 200 copies run in one transaction. Every run of the lambda adds another 200 rows to
    // folder U.
    const double baseline = bestMs(3, [&] {
        RunInTransaction(dm.dbTab, [&] {
            for (int key : keys) {
                copy.setParam(QStringLiteral("F"), bare);
                copy.setParam(QStringLiteral("K"), key);
                copy.execute();
            }
        });
    });

    OutlineState state;
    OutlineTree tree;
    OutlineEngine<int> engine(dm, OutlineDescriptor::Collections(), tree, prompter, state);
    ElementRowSet rows(dm.query(QStringLiteral("quCAT")));
    ElementOperations elements(dm, ElementDescriptor::Tables(), rows, prompter, state);
    CollectionsController collections(dm, prompter, engine, elements);
    CopyPasteController copyPaste(dm, prompter, engine, elements, collections);
    // The outline must be built before a key can be selected. The source folder is copied once,
    // and each timed paste reuses that copy.
    engine.BuildOutline();
    engine.selectKey(source);
    copyPaste.copy();
    bool ok = true;
    const double paste = bestMs(3, [&] {
        engine.selectNode(tree.at(tree.count() - 2)); // T, the copies go in front of it
        // paste() is evaluated before the &&, so it always runs, and one failure keeps ok false
        // for the rest of the runs.
        ok = copyPaste.paste() && ok;
    });
    if (!ok)
        std::fprintf(stderr, "a paste failed\n");
    // The fourth argument is twice the bare copy time. The exit status is 1 if any paste failed.
    report("paste_collection_200x100KB", paste, "ms", 2 * baseline);
    return ok ? 0 : 1;
}
