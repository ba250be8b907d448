/*
 * Builds demonstration workbooks in memory and stores them in the catalog. buildIdentified lays
 * out year and month columns, indicator rows and one instance sheet per element, and the territory
 * and object tables use it. The totals table has a region row over its districts with share
 * formulas. The tender table adds a second header row and one sheet per supplier. write runs a
 * builder only for a catalog row whose stored workbook is empty.
 */
#include "exchange/DemoTables.h"

#include "core/db/DbStatement.h"
#include "core/db/DbTransaction.h"
#include "table/EditingCommands.h"
#include "table/IdentModel.h"
#include "table/InitialWorkbook.h"
#include "table/InstanceSheets.h"
#include "core/Prompter.h"
#include "table/TableDocument.h"
#include "table/TableLayout.h"
#include "core/db/TdmMSSQL.h"
#include "book/model/Workbook.h"

#include <QList>
#include <QString>

#include <utility>

using namespace TableLayout;

namespace DemoTables {

namespace {

// Nine month headings; the position m of each (1 to 9) also makes its period entry "1.m.2025" on
// the column identification sheet.
const QStringList kMonths = {
    QStringLiteral("Январь"), QStringLiteral("Февраль"), QStringLiteral("Март"),
    QStringLiteral("Апрель"), QStringLiteral("Май"),     QStringLiteral("Июнь"),
    QStringLiteral("Июль"),   QStringLiteral("Август"),  QStringLiteral("Сентябрь")};

// Sheet 1 is filled first and the others are inserted as the editor inserts them, laid
// out like it (service rows and the settings column hidden, widths, header, side).
void insertInstanceSheets(Workbook& book, int count) {
    // The model reads the layout of sheet 1 as it now stands; sheet 1 already counts, so count
    // sheets need count - 1 insertions, and 4 elements give 3.
    IdentModel model(book, AppPrompter());
    model.readGeometry();
    book.setActiveSheet(1);
    for (int i = 1; i < count; ++i)
        InstanceSheets::insertLaidOut(model);
}

} // namespace

// Sheet 1 gets the years and then the months as headings, with one indicator per row under the
// header; the identification is written after the instance sheets exist, because their number
// decides which sheets hold it.
void buildIdentified(Workbook& book, const QList<Indicator>& indicators, const QList<int>& years,
                     const QList<Named>& elements, int elementType) {
    InitialWorkbook::build(book);
    const int header = kFirstHeaderRow;
    QStringList headings;
    for (int y : years)
        headings << QString::number(y);
    for (const QString& month : kMonths)
        headings << month + QStringLiteral(" 2025");
    book.beginUpdate();
    // Wide enough for "Число коек круглосуточного стационара" and "Сентябрь 2025".
    book.sheet(1).setColWidth(kSideCol, 36 * 256);
    for (int c = 0; c < headings.size(); ++c) {
        book.setText(1, header, kFirstDataCol + c, headings[c]);
        book.sheet(1).setColWidth(kFirstDataCol + c, 13 * 256);
    }
    for (int r = 0; r < indicators.size(); ++r)
        book.setText(1, header + 1 + r, kSideCol, indicators[r].name);
    book.endUpdate();
    const int instances = int(elements.size());
    insertInstanceSheets(book, instances);

    // The row and column identification sheets are taken to follow the instances: with 4 elements
    // they are sheets 5 and 6.
    const int rowSheet = instances + 1;
    const int colSheet = instances + 2;
    const int periodRow = header + int(Slot::PeriodStart);
    book.beginUpdate();
    for (int r = 0; r < indicators.size(); ++r) {
        // As typing the code in side identification leaves the row: the code typed, its
        // internal code and the name on the identification sheet too.
        const int row = header + 1 + r;
        const Indicator& indicator = indicators[r];
        book.setNumber(rowSheet, row, rowSlotColumn(Slot::IndicatorCode), indicator.code);
        if (!indicator.shown.isEmpty())
            book.setText(rowSheet, row, rowSlotColumn(Slot::IndicatorShown), indicator.shown);
        book.setText(rowSheet, row, kSideCol, indicator.name);
    }
    // Periods follow the headings column by column: with 4 years, the years go to kFirstDataCol to
    // kFirstDataCol+3 and January to kFirstDataCol+4.
    int col = kFirstDataCol;
    for (int y : years)
        book.setNumber(colSheet, periodRow, col++, y);
    // Months go through setEntry as text such as "1.3.2025" for March, while years are set as
    // plain numbers.
    for (int m = 1; m <= kMonths.size(); ++m)
        book.setEntry(colSheet, periodRow, col++, QStringLiteral("1.%1.2025").arg(m));
    for (int s = 1; s <= instances; ++s) {
        // Sheet s belongs to elements[s - 1]: it takes the element's name as its sheet name and
        // title, the element's code as the title object, and elementType as that object's
        // directory.
        book.renameSheet(s, elements[s - 1].second);
        book.setText(s, int(TitleRow::Kind), kTitleValueCol, QStringLiteral("Объект"));
        book.setNumber(s, int(TitleRow::Object), kTitleValueCol, elements[s - 1].first);
        book.setNumber(s, int(TitleRow::Object), kTitleExtraCol, elementType);
        book.setText(s, kLastTitleRow, kSideCol, elements[s - 1].second);
    }
    book.endUpdate();
    book.setActiveSheet(1);
    // Built content counts as unmodified, so the new workbook is not flagged as changed.
    book.setModified(false);
}

void buildTerritoryTable(Workbook& book) {
    // Four territories of directory type 1: the region first, then its three districts.
    buildIdentified(
        book,
        {{1, "К01", "Число коек - всего"},
         {2, "К02", "Число коек круглосуточного стационара"},
         {3, "К03", "Проведено койко-дней"},
         {4, "К04", "Выбыло больных"}},
        {2022, 2023, 2024, 2025},
        {{1, "Область - всего"}, {2, "Северный район"}, {3, "Южный район"}, {4, "Город Заречный"}},
        1);
}

// No instance sheets are inserted here, so the row and column identification stay on sheets 2 and
// 3, and the body starts right after a single header row.
void buildTotalsTable(Workbook& book) {
    InitialWorkbook::build(book);
    book.renameSheet(1, QStringLiteral("Коечный фонд"));
    const int rowSheet = 2;
    const int colSheet = 3;
    const int header = kLastTitleRow + 1;
    const int body = header + 1;
    const int periodRow = header + int(Slot::PeriodStart);
    const QList<int> years = {2022, 2023, 2024, 2025};
    // The region's row is the total of its districts; the shares follow from it.
    const QList<Named> districts = {
        {2, "Северный район"}, {3, "Южный район"}, {4, "Город Заречный"}};
    const QStringList shares = {QStringLiteral("Доля Северного района, %"),
                                QStringLiteral("Доля Южного района, %"),
                                QStringLiteral("Доля города Заречного, %")};

    book.beginUpdate();
    book.setText(1, int(TitleRow::Kind), kTitleValueCol, QStringLiteral("Показатель"));
    book.setNumber(1, int(TitleRow::Indicator), kTitleValueCol, 1); // "Число коек - всего"
    book.setText(1, kLastTitleRow, kSideCol,
                 QStringLiteral("Число коек по районам области: итог и доли районов"));
    book.setText(1, header, kSideCol, QStringLiteral("Территория"));
    for (int i = 0; i < years.size(); ++i) {
        book.setNumber(colSheet, periodRow, kFirstDataCol + i, years[i]);
        book.setText(1, header, kFirstDataCol + i, QString::number(years[i]));
    }
    book.setText(1, body, kSideCol, QStringLiteral("Область - итог по районам"));
    // Level 1 marks the region's row as the total; the district rows under it are level 2, and
    // each names its object of directory type 1.
    book.setNumber(rowSheet, body, rowSlotColumn(Slot::Level), 1);
    for (int i = 0; i < districts.size(); ++i) {
        const int row = body + 1 + i;
        book.setText(1, row, kSideCol, districts[i].second);
        book.setNumber(rowSheet, row, rowSlotColumn(Slot::Object), districts[i].first);
        book.setNumber(rowSheet, row, rowSlotColumn(Slot::ObjectType), 1);
        book.setNumber(rowSheet, row, rowSlotColumn(Slot::Level), 2);
        // The share of the district: written for the slot's own cell, so its references
        // reach the district's row and the total's row in every column.
        const int shareRow = body + 1 + int(districts.size()) + i;
        // Shares come after all districts: with 3 districts the share of district i sits at body +
        // 4 + i, so the first one divides row body + 1 by the total's row body.
        book.setText(1, shareRow, kSideCol, shares[i]);
        book.setEntry(rowSheet, shareRow, rowSlotColumn(Slot::Formula),
                      QStringLiteral("=ROUND(W%1/W%2*100,1)").arg(row).arg(body));
        book.setNumberFormat(
            1, CellRange{shareRow, kFirstDataCol, shareRow, kFirstDataCol + int(years.size()) - 1},
            QStringLiteral("0.0"));
    }
    book.setNumber(rowSheet, int(Setting::RecalcOrder), kSettingsCol, 5); // totals first
    book.endUpdate();
    book.setActiveSheet(1);
    book.setModified(false);
}

void buildObjectTable(Workbook& book) {
    // Same layout as the territory table, but its three elements are of kObjectsDirectoryType, and
    // only two year columns come before the months.
    buildIdentified(book,
                    {{15, "П01", "Число посещений - всего"},
                     {16, "П02", "Посещения по поводу заболеваний"},
                     {17, "П03", "Профилактические посещения"},
                     {18, "П04", "Посещения на дому"}},
                    {2024, 2025},
                    {{2, "Северная центральная районная больница"},
                     {3, "Южная центральная районная больница"},
                     {4, "Городская поликлиника № 1"}},
                    kObjectsDirectoryType);
}

void buildTenderTable(Workbook& book) {
    struct Item {
        int indicator;
        const char* name;
        const char* unit;
        const char* code;
        double requested;
    };
    const QList<Item> items = {{23, "Амоксициллин, капс. 500 мг", "уп.", "М01", 220},
                               {24, "Цефтриаксон, пор. 1 г", "фл.", "М02", 400},
                               {25, "Натрия хлорид, р-р 0,9% 400 мл", "фл.", "М03", 1200},
                               {26, "Парацетамол, табл. 500 мг", "уп.", "М04", 160},
                               {27, "Гепарин, р-р 5000 ЕД/мл", "амп.", "М05", 200}};
    // Offered volume and price per item; 0 where the supplier offers nothing.
    const QList<std::pair<const char*, QList<std::pair<double, double>>>> suppliers = {
        {"ООО \"Фармация\"", {{220, 45.5}, {300, 118}, {1200, 52.3}, {160, 21.9}, {0, 0}}},
        {"АО \"Медснаб\"", {{150, 43.2}, {400, 121.5}, {800, 52.3}, {0, 0}, {200, 310}}},
        {"ООО \"Здоровье\"", {{220, 47}, {400, 115.75}, {1200, 54.1}, {160, 19.8}, {100, 298.4}}}};
    InitialWorkbook::build(book);
    IdentModel model(book, AppPrompter());
    // The second header row inserted as the editor inserts it, so the slots of the column
    // identification move down with the header.
    EditingCommands(model, AppPrompter()).insertAt(kFirstHeaderRow, kSideCol);
    // The insertion is kept off the undo stack, so the demo starts with nothing to undo; the model
    // then rereads the layout so that firstBodyRow counts the added header row.
    book.undoStack().clear();
    model.readGeometry();
    const int body = model.firstBodyRow();
    book.beginUpdate();
    book.setText(1, kFirstHeaderRow, kSideCol, QStringLiteral("Наименование"));
    // Column 3 holds the unit, 5 the requested volume, 6 the offered volume and 7 the price;
    // column 4 gets no heading.
    book.setText(1, kFirstHeaderRow, 3, QStringLiteral("Ед."));
    book.setText(1, kFirstHeaderRow, 5, QStringLiteral("Объем"));
    book.setText(1, kFirstHeaderRow + 1, 5, QStringLiteral("заявки"));
    book.setText(1, kFirstHeaderRow, 6, QStringLiteral("Предлагаемый"));
    book.setText(1, kFirstHeaderRow + 1, 6, QStringLiteral("объем"));
    book.setText(1, kFirstHeaderRow, 7, QStringLiteral("Цена"));
    book.sheet(1).setColWidth(kSideCol, 34 * 256);
    book.sheet(1).setColWidth(6, 13 * 256); // "Предлагаемый"
    for (int r = 0; r < items.size(); ++r) {
        book.setText(1, body + r, kSideCol, QString::fromUtf8(items[r].name));
        book.setText(1, body + r, 3, QString::fromUtf8(items[r].unit));
    }
    // The columns that are no data go to the inserted sheets with their side texts.
    book.setNumber(model.colIdentSheet(), model.colSlotRow(Slot::PeriodStart), 5, 2025);
    // Row 1 of the column identification sheet marks the kind of each column that holds no data: 3
    // as the unit, 4, 6 and 7 as arbitrary, while column 5 gets the period 2025 and stays data.
    book.setNumber(model.colIdentSheet(), 1, 3, SpecialKind::Unit);
    for (int c : {4, 6, 7})
        book.setNumber(model.colIdentSheet(), 1, c, SpecialKind::Arbitrary);
    book.endUpdate();
    insertInstanceSheets(book, int(suppliers.size()));

    const int rowSheet = model.rowIdentSheet();
    book.beginUpdate();
    for (int r = 0; r < items.size(); ++r) {
        book.setNumber(rowSheet, body + r, rowSlotColumn(Slot::IndicatorCode), items[r].indicator);
        book.setText(rowSheet, body + r, rowSlotColumn(Slot::IndicatorShown),
                     QString::fromUtf8(items[r].code));
    }
    for (int s = 1; s <= suppliers.size(); ++s) {
        const auto& [name, offers] = suppliers[s - 1];
        book.renameSheet(s, QStringLiteral("Поставщик %1").arg(s));
        book.setText(s, kLastTitleRow, kFirstDataCol, QString::fromUtf8(name));
        // offers[r] follows the order of items, so every supplier's list needs one pair per item.
        for (int r = 0; r < items.size(); ++r) {
            book.setNumber(s, body + r, 5, items[r].requested);
            // The requested volume goes on every supplier sheet, but volume and price only for a
            // positive offer, so the second supplier's sheet leaves columns 6 and 7 of the
            // paracetamol row blank.
            if (offers[r].first > 0) {
                book.setNumber(s, body + r, 6, offers[r].first);
                book.setNumber(s, body + r, 7, offers[r].second);
            }
        }
    }
    book.endUpdate();
    book.setActiveSheet(1);
    book.setModified(false);
}

// Fills catalog rows 1, 4, 6 and 7 with their demo workbooks and returns how many updates it ran;
// a code with no CAT row, or whose TABF1 already holds bytes, is left alone.
int write(TdmMSSQL& dm) {
    int written = 0;
    DbStatement& q = dm.dbTab.statement(QStringLiteral("quDemoTables"));
    for (const auto& [kod, builder] :
         {std::pair{1, &buildTerritoryTable}, std::pair{4, &buildObjectTable},
          std::pair{6, &buildTotalsTable}, std::pair{7, &buildTenderTable}}) {
        q.setSql(QStringLiteral("SELECT TABF1 FROM CAT WHERE KODELMT = :K"));
        q.clearParams();
        q.setParam(QStringLiteral("K"), kod);
        q.open();
        const bool present = !q.isEmpty();
        // A NULL TABF1 reads as an empty byte array, so it counts as empty just like a zero-length
        // one.
        const bool empty = present && q.value(0).toByteArray().isEmpty();
        q.close();
        if (!empty)
            continue;
        Workbook book;
        builder(book);
        // Only a workbook nobody saved meanwhile is replaced.
        q.setSql(QStringLiteral("UPDATE CAT SET TABF1 = :B WHERE KODELMT = :K AND "
                                "(TABF1 IS NULL OR OCTET_LENGTH(TABF1) = 0)"));
        q.setParam(QStringLiteral("B"), TableDocument::workbookBytes(book));
        // Each workbook is stored in a transaction of its own, so the workbooks written before it
        // stay in place.
        RunInTransaction(dm.dbTab, [&] { q.execute(); });
        ++written;
    }
    return written;
}

} // namespace DemoTables
