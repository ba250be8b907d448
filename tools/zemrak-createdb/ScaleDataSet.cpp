/*
 * Fills freshly created fact and table databases with a synthetic data set whose size comes from
 * ScaleSize. buildFact runs Firebird scripts on the fact database: rubric, indicator, aggregation
 * and object directories, then operational and long-term fund rows in blocks of objects. buildTab
 * opens the table database itself and inserts collections, catalogue rows that each carry an
 * identified workbook, and generator values. objectIndicator, districtOf and fundValue give in C++
 * the same numbers the PSQL blocks write for an object's indicators, its district node and each
 * fund value.
 */
#include "zemrak-createdb/ScaleDataSet.h"

#include "core/db/DbConnection.h"
#include "core/db/DbStatement.h"
#include "core/db/DbTransaction.h"
#include "table/InitialWorkbook.h"
#include "table/TableLayout.h"
#include "book/io/NativeFormat.h"
#include "book/model/Workbook.h"

#include <QStringList>

#include <algorithm>

namespace ScaleDataSet {

// Same formula as P in the fund blocks: indicator j of an object is (object*25 + j) mod indicators
// + 1, computed in 64 bits. With 200 indicators, object 3 at j = 4 gets indicator 80.
int objectIndicator(const ScaleSize& size, int object, int j) {
    return int((object * 25LL + j) % size.indicators) + 1;
}

int districtOf(const ScaleSize& size, int object) {
    // Objects fall into runs of perDistrict, rounded up and at least 1. Node 1 of the territory
    // directory is "Все", so districts start at node 2. With 25 per district, object 25 is node 2
    // and object 26 node 3, as KOD1 in the objects block gives.
    const int perDistrict = std::max(1, (size.objects + kDistricts - 1) / kDistricts);
    return (object - 1) / perDistrict + 2;
}

// Object r's long-term window begins with rubric r's indicators.
int tableObject(const ScaleSize& size, int table) {
    // Rubric 0 maps to the last object, and rubric r to object r while r is at most objects. With
    // 1000 objects, table 0 gives object 1000 and rubric 5 gives object 5.
    const int rubric = table % size.rubrics;
    return (rubric + size.objects - 1) % size.objects + 1;
}

namespace {

bool isTopCollection(const ScaleSize& size, int k) {
    // Collections 1, 11, 21 and so on are top level, the same rule as the NLEVEL written in
    // buildTab, except that the last collection never counts as one here.
    return (k - 1) % 10 == 0 && k < size.collections;
}

} // namespace

int largeCollection(const ScaleSize& size) {
    // Gives 2 whenever there are at least two collections, and 1 when there is only one.
    for (int k = 1; k <= size.collections; ++k)
        if (!isTopCollection(size, k))
            return k;
    return 1;
}

int fundValue(int object, int indicator, int year, int month) {
    // Stays in 100..999 for non-negative inputs; long-term funds pass month 0. For object 1,
    // indicator 1, year 2020 and month 1, the sum is 6115, 6115 mod 900 = 715, and the value is
    // 815.
    return (object * 37 + indicator * 11 + year * 3 + month * 7) % 900 + 100;
}

namespace {

// Statements that hold ";" of their own (EXECUTE BLOCK) run under another terminator.
QString script(const QStringList& statements) {
    // Every statement ends with "^" instead of ";", and the terminator is set back at the end so
    // the next script starts with ";" again.
    return QStringLiteral("SET TERM ^ ;\n") + statements.join(QStringLiteral("^\n")) +
           QStringLiteral("^\nSET TERM ; ^\n");
}

// The PSQL twin of fundValue, over the block's variables O, P and the literal year.
QString valueExpression(int year, int month) {
    // year*3 + month*7 is folded into one literal, so the expression gives fundValue's number for
    // the same object, indicator, year and month.
    return QStringLiteral("MOD(:O * 37 + :P * 11 + %1, 900) + 100").arg(year * 3 + month * 7);
}

QString directoriesScript(const ScaleSize& size) {
    QStringList s;
    // Rubrics: a top rubric for every ten, nine below it.
    s << QStringLiteral("EXECUTE BLOCK AS DECLARE R INTEGER = 1; BEGIN WHILE (R <= %1) DO BEGIN "
                        "INSERT INTO RUB (KODFOLDER, NPP, NAMEFOLDER, NLEVEL) VALUES (:R, :R * "
                        "100, 'Рубрика ' || :R, IIF(MOD(:R - 1, 10) = 0, 1, 2)); R = R + 1; END "
                        "END")
             .arg(size.rubrics);
    // The generator is set to the last code used, so codes handed out later come after the
    // inserted rubrics.
    s << QStringLiteral("SET GENERATOR GET_KOD_RUB TO %1").arg(size.rubrics);
    // Indicators per rubric, at least 1. Indicator P goes into rubric (P-1)/perRubric + 1, capped
    // at the last rubric, with NPP by its place inside the rubric. With 10 per rubric, P = 23
    // lands in rubric 3 with NPP 300.
    const int perRubric = std::max(1, size.indicators / std::max(1, size.rubrics));
    s << QStringLiteral(
             "EXECUTE BLOCK AS DECLARE P INTEGER = 1; BEGIN WHILE (P <= %1) DO BEGIN INSERT "
             "INTO POK (KODELMT, NPP, KODFOLDER, NAMEFOLDER, KODALT, EIZ) VALUES (:P, "
             "(MOD(:P - 1, %2) + 1) * 100, MINVALUE((:P - 1) / %2 + 1, %3), 'Показатель ' || "
             ":P, 'П' || :P, 'ед.'); P = P + 1; END END")
             .arg(size.indicators)
             .arg(perRubric)
             .arg(size.rubrics);
    s << QStringLiteral("SET GENERATOR GET_KOD_POK TO %1").arg(size.indicators);

    // Three aggregation directories, built the way the aggregation window adds them.
    const char* names[kAggregationDirectories] = {"Территории", "Виды учреждений",
                                                  "Формы собственности"};
    // Node counts match the KOD values the objects block writes: one node per district plus node
    // 1, then eight nodes for KOD2 = MOD(O,7)+2 in 2..8, and three for KOD3 = MOD(O,2)+2 in 2..3.
    const int nodes[kAggregationDirectories] = {kDistricts + 1, 8, 3};
    // For each directory, its list row and nodes come first, then the KODn/AGRn columns on ELM
    // with their foreign key, then KODn on both aggregate fund tables. All three exist before the
    // objects are inserted.
    for (int n = 1; n <= kAggregationDirectories; ++n) {
        s << QStringLiteral("INSERT INTO SPISAGR (NUMAGR, NAMEAGR, NAMEAGRZAG, ISINELM) VALUES "
                            "(%1, '%2', ' ', 'T')")
                 .arg(n)
                 .arg(QString::fromUtf8(names[n - 1]));
        for (int k = 1; k <= nodes[n - 1]; ++k)
            s << QStringLiteral("INSERT INTO AGR (KODFOLDER, NUMAGR, NAMEFOLDER, NPP, NLEVEL) "
                                "VALUES (%1, %2, '%3', %4, %5)")
                     .arg(k)
                     .arg(n)
                     .arg(k == 1 ? QStringLiteral("Все") : QStringLiteral("Узел %1").arg(k))
                     .arg(k * 100)
                     .arg(k == 1 ? 1 : 2);
        s << QStringLiteral("ALTER TABLE ELM ADD KOD%1 DOUBLE PRECISION").arg(n);
        s << QStringLiteral("ALTER TABLE ELM ADD AGR%1 INTEGER").arg(n);
        s << QStringLiteral("ALTER TABLE ELM ADD CONSTRAINT INTEGELM_%1 FOREIGN KEY (KOD%1, "
                            "AGR%1) REFERENCES AGR (KODFOLDER, NUMAGR) ON UPDATE CASCADE")
                 .arg(n);
        for (const char* fund : {"FD_DOLGAGR", "FD_OPERAGR"})
            s << QStringLiteral("ALTER TABLE %1 ADD KOD%2 DOUBLE PRECISION DEFAULT 0 NOT NULL")
                     .arg(QLatin1String(fund))
                     .arg(n);
    }
    // The unique indexes list KOD1..KOD3, so they are created only after the loop has added all
    // three columns.
    s << QStringLiteral("CREATE UNIQUE INDEX INDFDDAGR ON FD_DOLGAGR "
                        "(KOD1,KOD2,KOD3,KODPOK,KODPOK1,KODPOK2)");
    s << QStringLiteral("CREATE UNIQUE INDEX INDFDOAGR ON FD_OPERAGR "
                        "(KOD1,KOD2,KOD3,KODPOK,KODPOK1,KODPOK2,GOD)");

    // Objects: districts in blocks, kinds and forms of ownership in turn.
    s << QStringLiteral(
             "EXECUTE BLOCK AS DECLARE O INTEGER = 1; BEGIN WHILE (O <= %1) DO BEGIN INSERT "
             "INTO ELM (NPP, KODFOLDER, NAMEFOLDER, KOD1, AGR1, KOD2, AGR2, KOD3, AGR3) VALUES "
             "(:O * 100, :O, 'Учреждение ' || :O, (:O - 1) / %2 + 2, 1, MOD(:O, 7) + 2, 2, "
             "MOD(:O, 2) + 2, 3); O = O + 1; END END")
             .arg(size.objects)
             .arg(std::max(1, (size.objects + kDistricts - 1) / kDistricts));

    // Storage years: ten long-term (columns D1..D10), two operational.
    QString longTerm;
    // Each long-term year adds a column Dn to the aggregate and the object long-term fund tables,
    // and appends its number to longTerm with no separator.
    for (int i = 0; i < kLongTermYears; ++i) {
        longTerm += QString::number(kFirstLongTermYear + i);
        for (const char* fund : {"FD_DOLGAGR", "FD_DOLGELM"})
            s << QStringLiteral("ALTER TABLE %1 ADD D%2 VARCHAR (250)")
                     .arg(QLatin1String(fund))
                     .arg(i + 1);
    }
    // GODOPER gets the two operational year numbers joined the same way.
    s << QStringLiteral("UPDATE NAST SET NAMEELM = 'Учреждения', GODDOLG = '%1', GODOPER = '%2%3'")
             .arg(longTerm)
             .arg(kFirstOperationalYear)
             .arg(kFirstOperationalYear + 1);
    return script(s);
}

// One statement per block of objects, so that progress shows and no transaction grows
// without bound.
QString operationalBlock(const ScaleSize& size, int from, int to) {
    // Builds one EXECUTE BLOCK for objects from..to. Each object gets operationalIndicators
    // indicators, chosen as objectIndicator does, and each indicator gets one FD_OPERELM row per
    // operational year with twelve month columns D1..D12.
    QStringList months, values[2];
    for (int m = 1; m <= 12; ++m)
        months << QStringLiteral("D%1").arg(m);
    for (int y = 0; y < 2; ++y)
        for (int m = 1; m <= 12; ++m)
            values[y] << valueExpression(kFirstOperationalYear + y, m);
    QString inserts;
    for (int y = 0; y < 2; ++y)
        inserts += QStringLiteral("INSERT INTO FD_OPERELM (KODFOLDER, KODPOK, KODPOK1, KODPOK2, "
                                  "GOD, %1) VALUES (:O, :P, 0, 0, %2, %3); ")
                       .arg(months.join(QLatin1Char(',')))
                       .arg(kFirstOperationalYear + y)
                       .arg(values[y].join(QLatin1Char(',')));
    return QStringLiteral("EXECUTE BLOCK AS DECLARE O INTEGER = %1; DECLARE J INTEGER; DECLARE P "
                          "INTEGER; BEGIN WHILE (O <= %2) DO BEGIN J = 0; WHILE (J < %3) DO "
                          "BEGIN P = MOD(O * 25 + J, %4) + 1; %5J = J + 1; END O = O + 1; END "
                          "END")
        .arg(from)
        .arg(to)
        .arg(size.operationalIndicators())
        .arg(size.indicators)
        .arg(inserts);
}

QString longTermBlock(const ScaleSize& size, int from, int to) {
    // One FD_DOLGELM row per object and indicator, with one column per long-term year and month 0
    // in each value.
    QStringList cols, values;
    for (int i = 1; i <= kLongTermYears; ++i) {
        cols << QStringLiteral("D%1").arg(i);
        values << valueExpression(kFirstLongTermYear + i - 1, 0);
    }
    return QStringLiteral("EXECUTE BLOCK AS DECLARE O INTEGER = %1; DECLARE J INTEGER; DECLARE P "
                          "INTEGER; BEGIN WHILE (O <= %2) DO BEGIN J = 0; WHILE (J < %3) DO "
                          "BEGIN P = MOD(O * 25 + J, %4) + 1; INSERT INTO FD_DOLGELM (KODFOLDER, "
                          "KODPOK, KODPOK1, KODPOK2, %5) VALUES (:O, :P, 0, 0, %6); J = J + 1; "
                          "END O = O + 1; END END")
        .arg(from)
        .arg(to)
        .arg(size.longTermIndicators())
        .arg(size.indicators)
        .arg(cols.join(QLatin1Char(',')), values.join(QLatin1Char(',')));
}

} // namespace

void buildFact(const DbCreator& creator, const QString& factPath, const ScaleSize& size,
               const Progress& progress) {
    progress(QStringLiteral("справочники"));
    // The directories run first: the fund rows take their KODFOLDER and KODPOK from the objects
    // and indicators inserted there.
    creator.runScript(factPath, directoriesScript(size));
    // The unique key indexes are built once the rows are in, not row by row.
    creator.runScript(factPath, QStringLiteral("ALTER INDEX FDOINDEXELM INACTIVE;\n"
                                               "ALTER INDEX FDDINDEXELM INACTIVE;\n"));
    constexpr int kObjectsPerStatement = 100;
    // Objects go 100 per script: with 250 objects the blocks are 1..100, 101..200 and 201..250.
    // Each script carries both the operational and the long-term block for the same range.
    for (int from = 1; from <= size.objects; from += kObjectsPerStatement) {
        const int to = std::min(size.objects, from + kObjectsPerStatement - 1);
        progress(QStringLiteral("фонды объектов %1..%2").arg(from).arg(to));
        creator.runScript(
            factPath, script({operationalBlock(size, from, to), longTermBlock(size, from, to)}));
    }
    progress(QStringLiteral("индексы"));
    // The foreign-key indexes were made on empty tables: their figures are brought up to
    // date, as a restored database has them.
    creator.runScript(factPath, QStringLiteral("ALTER INDEX FDOINDEXELM ACTIVE;\n"
                                               "ALTER INDEX FDDINDEXELM ACTIVE;\n"
                                               "SET STATISTICS INDEX INTEGOBJO;\n"
                                               "SET STATISTICS INDEX INTEGPOKO;\n"
                                               "SET STATISTICS INDEX INTEGOBJD;\n"
                                               "SET STATISTICS INDEX INTEGPOKD;\n"));
}

namespace {

// A table of one rubric's indicators down the side, the long-term years across and one
// object in the title: identified as the collections of a statistics office are.
QByteArray identifiedWorkbook(const ScaleSize& size, int table) {
    using namespace TableLayout;
    Workbook book;
    // The last two sheets of the initial workbook are used as the row and the column
    // identification sheets, and sheet 1 as the visible table.
    InitialWorkbook::build(book);
    const int rowSheet = book.sheetCount() - 1;
    const int colSheet = book.sheetCount();
    const int perRubric = std::max(1, size.indicators / std::max(1, size.rubrics));
    // This rubric counts from 0. With 10 indicators per rubric and 20 rubrics, table 27 has rubric
    // 7 and rows for indicators 71..80.
    const int rubric = table % size.rubrics;
    book.beginUpdate();
    for (int r = 0; r < perRubric; ++r) {
        const int indicator = rubric * perRubric + r + 1;
        book.setNumber(rowSheet, kFirstHeaderRow + 1 + r, rowSlotColumn(Slot::IndicatorCode),
                       indicator);
        book.setText(1, kFirstHeaderRow + 1 + r, kSideCol,
                     QStringLiteral("Показатель %1").arg(indicator));
    }
    for (int c = 0; c < kLongTermYears; ++c) {
        // Each data column gets its year twice: as a period start on the column sheet and as the
        // heading on sheet 1.
        book.setNumber(colSheet, kFirstHeaderRow + int(Slot::PeriodStart), kFirstDataCol + c,
                       kFirstLongTermYear + c);
        book.setText(1, kFirstHeaderRow, kFirstDataCol + c,
                     QString::number(kFirstLongTermYear + c));
    }
    // The title row names the object from tableObject together with the objects directory type.
    book.setNumber(1, int(TitleRow::Object), kTitleValueCol, tableObject(size, table));
    book.setNumber(1, int(TitleRow::Object), kTitleExtraCol, kObjectsDirectoryType);
    book.endUpdate();
    // The table is stored as native-format bytes, which buildTab writes into TABF1.
    return NativeFormat::save(book);
}

} // namespace

void buildTab(const QString& tabPath, const QString& user, const QString& password,
              const ScaleSize& size, const Progress& progress) {
    // The table database gets its own connection here, closed at the end.
    DbConnection db(QStringLiteral("dbTab"), 1);
    db.setParams(tabPath, user, password);
    db.open();
    progress(QStringLiteral("подборки"));
    QList<int> others; // the collections that share the tables beyond the large one's
    RunInTransaction(db, [&] {
        DbStatement& st = db.statement(QStringLiteral("scaleSbr"));
        // Every collection gets the last long-term year as its year. Top levels follow the same 1,
        // 11, 21 rule as rubrics.
        st.setSql(QStringLiteral("INSERT INTO SBR (KODFOLDER, NPP, NAMEFOLDER, NLEVEL, NAMEID, "
                                 "KODSPIS, NGOD, NMONTH, PAROL) VALUES (?, ?, ?, ?, ?, 0, %1, 0, "
                                 "'')")
                      .arg(kFirstLongTermYear + kLongTermYears - 1));
        for (int k = 1; k <= size.collections; ++k) {
            st.setPositionalParams({k, k * 100, QStringLiteral("Сборник %1").arg(k),
                                    (k - 1) % 10 == 0 ? 1 : 2, QStringLiteral("С%1").arg(k)});
            // others gathers every collection that is neither the large one nor top level.
            if (k != largeCollection(size) && !isTopCollection(size, k))
                others << k;
            st.execute();
        }
    });
    // When others is empty, every table goes to the large collection. Otherwise the first
    // min(tables, kLargeCollectionTables) go there and the rest are dealt out in turn.
    const int large =
        others.isEmpty() ? size.tables : std::min(size.tables, kLargeCollectionTables);
    if (others.isEmpty())
        others << largeCollection(size);
    constexpr int kTablesPerTransaction = 500;
    // Tables are inserted 500 per transaction, with one progress message per batch.
    for (int from = 0; from < size.tables; from += kTablesPerTransaction) {
        progress(QStringLiteral("таблицы %1..%2")
                     .arg(from + 1)
                     .arg(std::min(size.tables, from + kTablesPerTransaction)));
        RunInTransaction(db, [&] {
            DbStatement& st = db.statement(QStringLiteral("scaleCat"));
            st.setSql(QStringLiteral(
                "INSERT INTO CAT (KODELMT, NPP, KODFOLDER, NAMEFOLDER, KODALT, KODSPIS, ISINUSE, "
                "PAROL, TYPEUSE, TABF1) VALUES (?, ?, ?, ?, ?, 0, 0, '', 0, ?)"));
            for (int t = from; t < std::min(size.tables, from + kTablesPerTransaction); ++t) {
                // Beyond the large collection's share, tables go round others in turn, and place
                // counts each collection's own tables. With others {3, 4, 5} and large 100, table
                // 100 is collection 3 at NPP 100, table 101 is collection 4, and table 103 is
                // collection 3 at NPP 200.
                const int collection =
                    t < large ? largeCollection(size) : others[(t - large) % others.size()];
                const int place = t < large ? t : int((t - large) / others.size());
                st.setPositionalParams(
                    {t + 1, (place + 1) * 100, collection, QStringLiteral("Таблица %1").arg(t + 1),
                     QStringLiteral("Т%1").arg(t + 1), identifiedWorkbook(size, t)});
                st.execute();
            }
        });
    }
    RunInTransaction(db, [&] {
        DbStatement& st = db.statement(QStringLiteral("scaleGenerators"));
        // The generators are set after the inserts to the highest codes used, so codes handed out
        // later follow them.
        st.setSql(QStringLiteral("SET GENERATOR GET_KOD_SBR TO %1").arg(size.collections));
        st.execute();
        st.setSql(QStringLiteral("SET GENERATOR GET_KOD_CAT TO %1").arg(size.tables));
        st.execute();
    });
    db.close();
}

} // namespace ScaleDataSet
