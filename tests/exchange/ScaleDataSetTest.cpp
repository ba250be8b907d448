/*
 * Runs the database generator and the batch program as separate processes, then inspects the
 * databases and the saved table they leave behind. The generator writes both databases and an INI
 * file. The batch program reads that INI to fill one table and save it, and the test reads the
 * same INI to open both databases. The order is fixed: the fill needs the generated databases and
 * INI, and the checks need the saved table.
 */
#include "zemrak-createdb/ScaleDataSet.h"
#include "core/db/DbConnection.h"
#include "support/DbTestHelpers.h"
#include "table/TableLayout.h"
#include "support/TestDatabases.h"
#include "core/ZemrakConfig.h"
#include "book/io/NativeFormat.h"
#include "book/model/Workbook.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace TableLayout;

namespace {

// Runs a program to completion, waiting at most five minutes, and returns its exit code, or -1
// when it did not end normally. Its standard error is handed back for the failure message. A
// timeout is only reported; the exit status is read anyway.
int runTool(const QString& program, const QStringList& args, QString* errors) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(300000));
    *errors = QString::fromLocal8Bit(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace

// A small scale data set made by zemrak-createdb: the program opens it, a table of it
// fills from its funds with the values the generator's rule gives, and the sizes
// come out as asked.
TEST(ScaleDataSet, SmallSetFillsFromItsFundsThroughTheProgram) {
    QTemporaryDir dir;
    const QString fact = dir.filePath(QStringLiteral("F.FDB"));
    const QString tab = dir.filePath(QStringLiteral("T.FDB"));
    const QString ini = dir.filePath(QStringLiteral("Zemrak.INI"));
    QString errors;
    ASSERT_EQ(runTool(QStringLiteral(ZEMRAK_CREATEDB),
                      {QStringLiteral("--fact"), fact, QStringLiteral("--tab"), tab,
                       QStringLiteral("--scale"), QStringLiteral("--scale-objects"),
                       QStringLiteral("3"), QStringLiteral("--scale-tables"), QStringLiteral("20"),
                       QStringLiteral("--ini"), ini},
                      &errors),
              0)
        << errors.toStdString();
    // Must describe the same sizes as the generator's arguments. collections isn't passed to the
    // generator, so 2 must be what it makes for these sizes.
    ScaleSize size;
    size.objects = 3;
    size.tables = 20;
    size.collections = 2;

    // Table 2 (0-based 1): rubric 1's indicators for object 1, ten long-term years.
    const int table = 1;
    // Table numbers on the command line are 1-based, so index 1 is passed as 2.
    ASSERT_EQ(runTool(QStringLiteral(ZEMRAK_BATCH),
                      {QStringLiteral("fill"), QStringLiteral("--save"), QStringLiteral("--table"),
                       QString::number(table + 1), QStringLiteral("--ini"), ini},
                      &errors),
              0)
        << errors.toStdString();

    const ConnectionSettings s = ZemrakConfig(ini).read();
    DbConnection f(QStringLiteral("dbMain"), 0);
    f.setParams(s.mainPath, s.mainUser, s.mainPassword);
    f.open();
    DbConnection t(QStringLiteral("dbTab"), 1);
    t.setParams(s.tabPath, s.tabUser, s.tabPassword);
    t.open();
    // fundRows() is compared with the rows of both element tables added together.
    EXPECT_EQ(dbtest::scalar(f, QStringLiteral("SELECT COUNT(*) FROM FD_OPERELM")).toLongLong() +
                  dbtest::scalar(f, QStringLiteral("SELECT COUNT(*) FROM FD_DOLGELM")).toLongLong(),
              size.fundRows());
    EXPECT_EQ(dbtest::scalar(f, QStringLiteral("SELECT COUNT(*) FROM POK")).toInt(),
              size.indicators);
    EXPECT_EQ(dbtest::scalar(f, QStringLiteral("SELECT COUNT(*) FROM SPISAGR")).toInt(),
              ScaleDataSet::kAggregationDirectories);
    EXPECT_EQ(dbtest::scalar(t, QStringLiteral("SELECT COUNT(*) FROM SBR")).toInt(),
              size.collections);
    // Only a collection without collections below holds tables.
    EXPECT_EQ(dbtest::scalar(t, QStringLiteral("SELECT MAX(NLEVEL) FROM SBR S JOIN CAT C ON "
                                               "C.KODFOLDER = S.KODFOLDER"))
                  .toInt(),
              2);
    // The large collection holds kLargeCollectionTables tables, or every table when fewer were
    // asked for; with 20 tables that is the smaller of 20 and the constant.
    EXPECT_EQ(dbtest::scalar(t, QStringLiteral("SELECT COUNT(*) FROM CAT WHERE KODFOLDER = :K"),
                             {{"K", ScaleDataSet::largeCollection(size)}})
                  .toInt(),
              size.tables > ScaleDataSet::kLargeCollectionTables
                  ? ScaleDataSet::kLargeCollectionTables
                  : size.tables);

    Workbook book;
    // The saved table is found by its 1-based code and loaded from the stored native form.
    ASSERT_TRUE(NativeFormat::load(
        book, dbtest::scalar(t, QStringLiteral("SELECT TABF1 FROM CAT WHERE KODELMT = :K"),
                             {{"K", table + 1}})
                  .toByteArray()));
    const int object = ScaleDataSet::tableObject(size, table);
    const int perRubric = size.indicators / size.rubrics;
    int compared = 0;
    for (int r = 0; r < perRubric; ++r)
        for (int c = 0; c < ScaleDataSet::kLongTermYears; ++c) {
            // Rows follow the rubric's indicators in order, so for table 1, row r holds indicator
            // perRubric + r + 1.
            const int indicator = table * perRubric + r + 1;
            bool held = false;
            for (int j = 0; j < size.longTermIndicators(); ++j)
                held = held || ScaleDataSet::objectIndicator(size, object, j) == indicator;
            // Data rows start right below the header row, and column c holds long-term year
            // kFirstLongTermYear + c.
            const double cell = book.sheet(1).number(kFirstHeaderRow + 1 + r, kFirstDataCol + c);
            if (!held) {
                EXPECT_EQ(cell, 0) << "row " << r << " column " << c;
                continue;
            }
            EXPECT_EQ(cell, ScaleDataSet::fundValue(object, indicator,
                                                    ScaleDataSet::kFirstLongTermYear + c, 0))
                << "row " << r << " column " << c;
            ++compared;
        }
    // Only cells of held indicators are counted, so this passes only if the object holds every
    // indicator in the rubric.
    EXPECT_EQ(compared, perRubric * ScaleDataSet::kLongTermYears);
}
