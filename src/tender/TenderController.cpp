/*
 * Builds the result sheets of the tender menu inside the open workbook. Svod and Sort come from
 * the supplier sheets, Anal and Power come from those two, and per-object allotment sheets come
 * from a database list. Result sheets are inserted in front of the supplier sheets and found again
 * through the mark in cell (2, 1). Sheet indices therefore shift with each insertion, and each
 * command re-reads the model geometry after inserting or deleting a sheet. analyseAllocation
 * relies on Svod sitting directly before Sort and checks this before it reads anything.
 */
#include "tender/TenderController.h"

#include "exchange/CellValues.h"
#include "core/db/DbStatement.h"
#include "table/IdentModel.h"
#include "table/InstanceSheets.h"
#include "table/pick/Placement.h"
#include "core/Prompter.h"
#include "table/TableRef.h"
#include "core/db/TdmMSSQL.h"
#include "book/model/Workbook.h"

#include <algorithm>

using namespace TableLayout;

namespace {

// The quote character wraps command names inside the error messages.
const QChar Q = QLatin1Char('"');
// Averages and percentages are computed, not typed: two decimals read as money and shares.
const QString kComputedFormat = QStringLiteral("0.00");

// Returns 0 both for an empty cell and for one whose text does not read as a number, so callers
// cannot tell a missing figure from a real zero.
double numberOr0(const Sheet& sh, int r, int c) {
    double v = 0;
    return numberAt(sh, r, c, v) ? v : 0;
}

} // namespace

TenderController::TenderController(TdmMSSQL& dm, IdentModel& model, InstanceSheets& sheets,
                                   Prompter& prompter, const TableRef& table,
                                   std::function<bool()> fillActive)
    : m_dm(dm), m_model(model), m_sheets(sheets), m_prompter(prompter), m_table(table),
      m_fillActive(std::move(fillActive)) {}

Workbook& TenderController::book() const {
    return m_model.book();
}

// Result sheets carry their mark here and supplier sheets leave it blank. The deletion loop in
// consolidateOrder and supplierSheet tell them apart this way.
QString TenderController::markOf(const Workbook& book, int sheet) {
    return book.sheet(sheet).text(2, 1).trimmed();
}

// Scans the instance sheets from index 1 upward after refreshing the geometry, so the first match
// wins. Since 0 is never a sheet index, callers can test the result as a boolean.
int TenderController::findMarked(const QString& mark) const {
    m_model.readGeometry();
    for (int s = 1; s <= m_model.instanceCount(); ++s)
        if (markOf(book(), s) == mark)
            return s;
    return 0;
}

// Using the last header row as a floor means that on a sheet without a body, a loop starting after
// the header runs zero times.
int TenderController::lastBodyRow(int sheet) const {
    return std::max(book().sheet(sheet).lastRow(), m_model.lastHeaderRow());
}

// An item counts as excluded only when its IndicatorShown cell on the row identification sheet
// reads exactly "0" after trimming. A blank cell or any other text keeps the item.
bool TenderController::excluded(int row) const {
    return book()
               .sheet(m_model.rowIdentSheet())
               .text(row, rowSlotColumn(Slot::IndicatorShown))
               .trimmed() == QLatin1String("0");
}

// A sheet contributes an offer only when both its offered volume and its price read as numbers;
// the supplier name comes from the sheet's title cell. For sheets 3..5, where sheet 4 has no price
// in the row, two offers come back, ordered by SortOffers.
std::vector<TenderOffer> TenderController::offersOf(int row, int from, int to) const {
    std::vector<TenderOffer> offers;
    for (int s = from; s <= to; ++s) {
        const Sheet& sh = book().sheet(s);
        TenderOffer o;
        if (!numberAt(sh, row, kOffered, o.volume) || !numberAt(sh, row, kPrice, o.price))
            continue;
        o.supplier = sh.text(kLastTitleRow, kFirstDataCol);
        offers.push_back(o);
    }
    SortOffers(offers);
    return offers;
}

void TenderController::insertResultSheet(int before, const QString& mark, const QString& title,
                                         const QString& name, ResultRows rows) {
    Workbook& b = book();
    b.setActiveSheet(before);
    // The new sheet is written at index before, so the sheet that was there moves to before + 1.
    // Geometry is re-read before any write so that the instance count is current.
    m_sheets.insertSheet();
    m_model.readGeometry();
    b.setText(before, 2, 1, mark);
    b.setText(before, kLastTitleRow, kFirstDataCol, title);
    b.renameSheet(before, name);
    // A new sheet brings the bodies of the special columns of the sheet behind it: figures of
    // a supplier or of another result. A result sheet holds only what it computes: the item
    // names stay, an excluded item keeps empty cells.
    const int lastRow = b.sheet(before).lastRow();
    const int lastCol = b.sheet(before).lastCol();
    const int firstRow = m_model.firstBodyRow();
    // With Own, everything from the first header row down is cleared, formats included, because
    // the sheet writes its own rows and captions.
    if (rows == ResultRows::Own) {
        if (lastRow >= kFirstHeaderRow)
            b.clearRange(before, CellRange(kFirstHeaderRow, 1, lastRow, std::max(lastCol, 1)),
                         ClearWhat::All);
        return;
    }
    // The captions from column 5 on are the result's own, written after this.
    if (lastCol >= kRequested && lastRow >= kFirstHeaderRow)
        b.clearRange(before, CellRange(kFirstHeaderRow, kRequested, lastRow, lastCol),
                     ClearWhat::Values);
    // Column 1 of the body holds figures of the sheet behind, such as the offer count on Sort, so
    // its values are cleared too.
    if (lastRow >= firstRow)
        b.clearRange(before, CellRange(firstRow, 1, lastRow, 1), ClearWhat::Values);
}

// Each call bolds and centres the column over all header rows down to lastHeaderRow, whatever text
// it wrote. With one header row and two words the result reads, for example, "Объем заявки".
void TenderController::caption(int sheet, int col, const QString& first, const QString& second) {
    Workbook& b = book();
    const int last = m_model.lastHeaderRow();
    // A single header row takes both words.
    if (last > kFirstHeaderRow || second.isEmpty()) {
        b.setText(sheet, kFirstHeaderRow, col, first);
        // The second row's words copied from the sheet behind belong to another caption.
        if (!second.isEmpty())
            b.setText(sheet, kFirstHeaderRow + 1, col, second);
        else if (last > kFirstHeaderRow)
            b.clearCell(sheet, kFirstHeaderRow + 1, col);
    } else {
        b.setText(sheet, kFirstHeaderRow, col, first + QLatin1Char(' ') + second);
    }
    b.setFormat(sheet, CellRange(kFirstHeaderRow, col, last, col), [](CellFormat& f) {
        f.font.bold = true;
        f.hAlign = HAlign::Center;
    });
}

// Sets bold 12-point type on the total row, from the side column to lastCol.
void TenderController::boldTotal(int sheet, int row, int lastCol) {
    book().setFormat(sheet, CellRange(row, kSideCol, row, lastCol), [](CellFormat& f) {
        f.font.bold = true;
        f.font.size = 12;
    });
}

// Rebuilds Svod and Sort from scratch. Earlier result sheets at the front are deleted, then both
// sheets are inserted at index 1, leaving Svod at 1, Sort at 2 and the n supplier sheets at
// 3..n+2.
bool TenderController::consolidateOrder() {
    Workbook& b = book();
    m_model.readGeometry();
    // A workbook of exactly three sheets stops the command before any change, with the message
    // shown.
    if (b.sheetCount() == 3) {
        m_prompter.info(QStringLiteral("Поставщик один, сортировка не нужна!"));
        return false;
    }
    b.beginUpdate();
    b.setActiveSheet(1);
    // Deletes marked sheets from the front until an unmarked one comes first. The count check
    // keeps at least one instance sheet even if every one is marked.
    while (m_model.instanceCount() > 1 && !markOf(b, 1).isEmpty()) {
        b.deleteSheet(1);
        m_model.readGeometry();
    }
    const int n = m_model.instanceCount();
    insertResultSheet(1, QStringLiteral("Sort"), QStringLiteral("Сортировка поставщиков по ценам"),
                      QStringLiteral("Сортировка"));
    // Inserting Svod at index 1 pushes the Sort sheet just made to index 2.
    insertResultSheet(1, QStringLiteral("Svod"), QStringLiteral("Сводный заказ поставщикам"),
                      QStringLiteral("Сводный заказ"));
    const int first = 3;
    const int last = n + 2;
    const int firstRow = m_model.firstBodyRow();
    // The body ends at the longest supplier sheet, so an item present only on a later supplier
    // sheet is still reached.
    int lastRow = m_model.lastHeaderRow();
    for (int s = first; s <= last; ++s)
        lastRow = std::max(lastRow, lastBodyRow(s));
    const int rowSheet = m_model.rowIdentSheet();

    // Each Sort row holds the offer count in column 1 and the requested volume in column 5, then a
    // price/volume/supplier triple per offer from column 6, with the average after the nth triple.
    // With n = 2 the triples take columns 6-8 and 9-11 and the average sits in 12, even on a row
    // with one offer.
    caption(2, kRequested, QStringLiteral("Объем"), QStringLiteral("заявки"));
    for (int i = 0; i < n; ++i) {
        caption(2, 6 + 3 * i, QStringLiteral("Цена"));
        caption(2, 7 + 3 * i, QStringLiteral("Объем"));
        caption(2, 8 + 3 * i, QStringLiteral("Поставщик"));
    }
    caption(2, 6 + 3 * n, QStringLiteral("Средняя"), QStringLiteral("Цена"));
    caption(1, kSvodVolume, QStringLiteral("Объем"), QStringLiteral("поставки"));
    caption(1, kSvodPrice, QStringLiteral("Цена"));
    caption(1, kSvodCost, QStringLiteral("Стоимость"));
    caption(1, kSvodSupplier, QStringLiteral("Поставщик"));

    for (int r = firstRow; r <= lastRow; ++r) {
        const std::vector<TenderOffer> offers = offersOf(r, first, last);
        double requested = 0;
        // The requested volume comes from the first supplier sheet that holds it as a number; when
        // none does, it stays 0.
        for (int s = first; s <= last; ++s)
            if (numberAt(b.sheet(s), r, kRequested, requested))
                break;
        if (!offers.empty()) {
            b.setNumber(2, r, 1, double(offers.size()));
            b.setNumber(2, r, kRequested, requested);
            double total = 0;
            for (size_t i = 0; i < offers.size(); ++i) {
                const int c = 6 + 3 * int(i);
                b.setNumber(2, r, c, offers[i].price);
                b.setNumber(2, r, c + 1, offers[i].volume);
                b.setText(2, r, c + 2, offers[i].supplier);
                total += offers[i].price;
            }
            // The average is taken over the offers actually present: prices 10 and 14 give 12 even
            // when a third supplier offered nothing.
            b.setNumber(2, r, 6 + 3 * n, total / double(offers.size()));
            b.setNumberFormat(2, CellRange::cell(r, 6 + 3 * n), kComputedFormat);
        }
        // Excluded items keep their Sort figures but get nothing on Svod, and they are not marked
        // for hiding.
        if (excluded(r))
            continue;
        double volume = 0;
        double price = 0;
        if (!offers.empty()) {
            const TenderOffer& best = offers.front();
            // The cheapest offer supplies at most the requested volume: 80 offered against 100
            // requested gives 80, and 120 offered gives 100.
            volume = best.volume >= requested ? requested : best.volume;
            price = best.price;
            b.setNumber(1, r, kSvodVolume, volume);
            b.setNumber(1, r, kSvodPrice, price);
            b.setNumber(1, r, kSvodCost, volume * price);
            b.setText(1, r, kSvodSupplier, best.supplier);
        }
        // Rows with no offers, a zero price or a zero volume get the hide marker on the row
        // identification sheet.
        if (price == 0 || volume == 0)
            b.setText(rowSheet, r, rowSlotColumn(Slot::HideMarker), QStringLiteral("Прятать"));
    }
    const int total = lastRow + 1;
    b.setText(1, total, kSideCol, QStringLiteral("Стоимость заказа"));
    // The total is a formula over column G, which is kSvodCost (7), across the body rows. It
    // therefore recalculates when those cells change later.
    b.setEntry(1, total, kSvodCost, QStringLiteral("=SUM(G%1:G%2)").arg(firstRow).arg(lastRow));
    boldTotal(1, total, kSvodSupplier);
    b.setActiveSheet(1);
    b.endUpdate();
    return true;
}

// Rebuilds Anal and Power from Sort. An earlier Anal is deleted, together with a Power sheet right
// after it. Anal is then inserted at Svod's index and Power right after Anal, so Svod and Sort
// each move two places right.
bool TenderController::analyseAllocation() {
    Workbook& b = book();
    if (const int anal = findMarked(QStringLiteral("Anal"))) {
        b.beginUpdate();
        b.deleteSheet(anal);
        m_model.readGeometry();
        // After the first deletion, the old Power sheet, if any, has slid into the same index.
        if (m_model.isInstanceSheet(anal) && markOf(b, anal) == QLatin1String("Power"))
            b.deleteSheet(anal);
        m_model.readGeometry();
        b.endUpdate();
    }
    const int sort = findMarked(QStringLiteral("Sort"));
    if (sort == 0) {
        m_prompter.error(QStringLiteral("Не выполнена операция ") + Q +
                         QStringLiteral("Сводный заказ") + Q);
        return false;
    }
    // Svod must sit right before Sort; a Sort at index 1, or one that follows some other sheet,
    // stops the command.
    if (sort < 2 || markOf(b, sort - 1) != QLatin1String("Svod")) {
        m_prompter.error(QStringLiteral("Отсутствует лист ") + Q + QStringLiteral("Сводный заказ") +
                         Q);
        return false;
    }
    b.beginUpdate();
    // Every instance sheet after Sort counts as a supplier. With Sort at 2 and instance sheets up
    // to 5, n = 3, and column 6 + 3n = 15 is read as the average.
    const int n = m_model.instanceCount() - sort;
    const int anal = sort - 1;
    insertResultSheet(anal, QStringLiteral("Anal"), QStringLiteral("Сравнительный анализ цен"),
                      QStringLiteral("Анализ цен"));
    // Anal took Svod's index, so Sort has moved to sort + 1.
    const int sortNow = sort + 1;
    const Sheet& so = b.sheet(sortNow);
    const int firstRow = m_model.firstBodyRow();
    const int lastRow = lastBodyRow(sortNow);

    caption(anal, 5, QStringLiteral("Объем"), QStringLiteral("заявки"));
    caption(anal, 6, QStringLiteral("Дефицит"));
    caption(anal, 7, QStringLiteral("Min"), QStringLiteral("цена"));
    caption(anal, 8, QStringLiteral("Средняя"), QStringLiteral("цена"));
    caption(anal, 9, QStringLiteral("%"));
    caption(anal, 10, QStringLiteral("Max"), QStringLiteral("цена"));
    caption(anal, 11, QStringLiteral("%"));

    // A minimum price of 0 leaves the percentage empty: nothing to compare with.
    auto percent = [&](int row, int col, double value, double base) {
        double p = 0;
        if (PercentAbove(value, base, p)) {
            b.setNumber(anal, row, col, p);
            b.setNumberFormat(anal, CellRange::cell(row, col), kComputedFormat);
        }
    };
    // The cheapest, the average and the dearest price, the last two also as percentages
    // above the cheapest.
    auto prices = [&](int row, double min, double avg, double max) {
        b.setNumber(anal, row, 7, min);
        b.setNumber(anal, row, 8, avg);
        b.setNumberFormat(anal, CellRange::cell(row, 8), kComputedFormat);
        percent(row, 9, avg, min);
        b.setNumber(anal, row, 10, max);
        percent(row, 11, max, min);
    };
    double sumMin = 0, sumAvg = 0, sumMax = 0;
    int lastItem = lastRow;
    for (int r = firstRow; r <= lastRow; ++r) {
        // Column 1 of Sort is the offer count. Rows without offers and excluded items are skipped,
        // which leaves their Anal cells empty.
        const int count = int(numberOr0(so, r, 1));
        if (count <= 0 || excluded(r))
            continue;
        const double requested = numberOr0(so, r, kRequested);
        const double minPrice = numberOr0(so, r, 6);
        const double minVolume = numberOr0(so, r, 7);
        const double avg = numberOr0(so, r, 6 + 3 * n);
        // The dearest price is the price of the last filled triple, because Sort holds the offers
        // cheapest first. With 3 offers it is column 6 + 3*2 = 12.
        const double maxPrice = numberOr0(so, r, 6 + 3 * (count - 1));
        b.setNumber(anal, r, 5, requested);
        // The deficit is negative when the cheapest offer falls short: 80 offered against 100
        // requested gives -20.
        b.setNumber(anal, r, 6, minVolume - requested);
        prices(r, minPrice, avg, maxPrice);
        // The sums weigh each price by the requested volume, so they cost the whole request at the
        // cheapest, average and dearest price. The total row then compares these sums as
        // percentages.
        sumMin += requested * minPrice;
        sumAvg += requested * avg;
        sumMax += requested * maxPrice;
    }
    // lastItem equals lastRow, so the total sits just below the body of Sort.
    const int total = lastItem + 1;
    b.setText(anal, total, kSideCol, QStringLiteral("Стоимость заказа"));
    prices(total, sumMin, sumAvg, sumMax);
    boldTotal(anal, total, 11);

    // Each supplier's place among the offers.
    const int power = anal + 1;
    insertResultSheet(power, QStringLiteral("Power"), QStringLiteral("Оценка мощности поставщиков"),
                      QStringLiteral("Мощность поставщиков"), ResultRows::Own);
    // Inserting Power shifted Sort again, to sortAfter, and the suppliers to sortAfter + 1 ..
    // sortAfter + n.
    const int sortAfter = sortNow + 1;
    const int firstSupplier = sortAfter + 1;
    const int lastSupplier = sortAfter + n;
    const int header = m_model.lastHeaderRow();
    const QStringList captions = {QStringLiteral("Поставщик"), QStringLiteral("Всего"),
                                  QStringLiteral("Min"),       QStringLiteral("<=Средней"),
                                  QStringLiteral(">=Средней"), QStringLiteral("Стоимость")};
    int items = 0;
    for (int r = firstRow; r <= lastRow; ++r)
        if (numberOr0(b.sheet(sortAfter), r, 1) > 0 && !excluded(r))
            ++items;
    b.setText(power, kFirstHeaderRow, kFirstDataCol,
              QStringLiteral("   Количество позиций:        всего: ") + QString::number(items));
    // With a single header row, the caption "Всего" (index 1) is left out. The other captions go
    // into the last header row, from the side column on.
    for (int i = 0; i < captions.size(); ++i)
        if (header > kFirstHeaderRow || i != 1)
            b.setText(power, header, kSideCol + i, captions[i]);
    int row = firstRow;
    // Suppliers are listed from the last supplier sheet to the first, one per row starting at
    // firstRow.
    for (int s = lastSupplier; s >= firstSupplier; --s, ++row) {
        const Sheet& sup = b.sheet(s);
        const Sheet& sorted = b.sheet(sortAfter);
        int atMin = 0, belowAvg = 0, aboveAvg = 0;
        double cost = 0;
        for (int r = firstRow; r <= lastRow; ++r) {
            if (numberOr0(sorted, r, 1) <= 0 || excluded(r))
                continue;
            double volume = 0, price = 0;
            if (!numberAt(sup, r, kOffered, volume) || !numberAt(sup, r, kPrice, price))
                continue;
            const double minPrice = numberOr0(sorted, r, 6);
            const double avg = numberOr0(sorted, r, 6 + 3 * n);
            // Each offered item falls into exactly one class: at or below the cheapest price,
            // otherwise at or below the average, otherwise above it. With a minimum of 10 and an
            // average of 12, a price of 11 counts as below average and 13 as above.
            if (price <= minPrice)
                ++atMin;
            else if (price <= avg)
                ++belowAvg;
            else
                ++aboveAvg;
            // The cost uses the supplier's offered volume, unlike the Anal sums, which use the
            // requested one.
            cost += volume * price;
        }
        b.setText(power, row, 2, sup.text(kLastTitleRow, kFirstDataCol));
        b.setNumber(power, row, 3, atMin + belowAvg + aboveAvg);
        b.setNumber(power, row, 4, atMin);
        b.setNumber(power, row, 5, belowAvg);
        b.setNumber(power, row, 6, aboveAvg);
        b.setNumber(power, row, 7, cost);
    }
    b.setActiveSheet(anal);
    b.endUpdate();
    return true;
}

// Only a table whose kodAlt starts with "Спец." qualifies. The user picks an object list, and each
// member object gets a new sheet filled from the database for that object, with the prices carried
// over from the sheet behind it.
bool TenderController::makeAllotment() {
    Workbook& b = book();
    if (m_table.kodAlt.left(5) != QStringLiteral("Спец.")) {
        m_prompter.error(QStringLiteral("Данная таблица не содержит спецификации поставщика"));
        return false;
    }
    DbStatement& lists = m_dm.dbMain.statement(QStringLiteral("quTenderSpis"));
    lists.setSql(QStringLiteral("SELECT KODSPIS, NAME FROM SPIS ORDER BY KODSPIS"));
    lists.open();
    QStringList names;
    QList<int> keys;
    for (lists.first(); !lists.eof(); lists.next()) {
        keys << lists.value(0).toInt();
        names << lists.value(1).toString();
    }
    lists.close();
    if (keys.isEmpty()) {
        m_prompter.error(QStringLiteral("Список ЛПУ не создан"));
        return false;
    }
    // Escape leaves the command: nothing has changed yet.
    const int chosen = m_prompter.choose(QStringLiteral("Разнарядка"), names, 0);
    if (chosen < 0 || chosen >= keys.size())
        return false;

    struct Member {
        double kod;
        int tip;
        QString name;
    };
    DbStatement& q = m_dm.dbMain.statement(QStringLiteral("quTenderSpisElmt"));
    q.setSql(
        QStringLiteral("SELECT KOD,TIP,UR,NAMEOBJ FROM SPISELMT WHERE KODSPIS = :K ORDER BY NPP"));
    q.setParam(QStringLiteral("K"), keys[chosen]);
    q.open();
    std::vector<Member> members;
    const bool empty = q.eof();
    // Members with UR equal to 1 are skipped. The emptiness check looks at whether the query
    // returned any row at all, before this filtering.
    for (q.first(); !q.eof(); q.next())
        if (q.value(2).toInt() != 1)
            members.push_back({q.value(0).toDouble(), q.value(1).toInt(), q.value(3).toString()});
    q.close();
    if (empty) {
        m_prompter.error(QStringLiteral("Список ЛПУ пустой"));
        return false;
    }

    m_model.readGeometry();
    // Columns kept for arbitrary content become data columns so that filling reaches
    // them; units, codes and row numbers keep their kinds.
    const int colSheet = m_model.colIdentSheet();
    const int lastCol = b.sheet(colSheet).lastCol();
    for (int c = kRequested; c <= lastCol; ++c)
        if (int(numberOr0(b.sheet(colSheet), 1, c)) == SpecialKind::Arbitrary)
            b.setNumber(colSheet, 1, c, 0);

    const int start = b.activeSheetIndex();
    // The active sheet must be an instance sheet; the column kinds changed above stay changed even
    // when the command stops here. Its title becomes the stem of each new title, as "<title> -
    // <member name>".
    if (!m_model.isInstanceSheet(start))
        return false;
    const QString title = b.sheet(start).text(kLastTitleRow, kFirstDataCol);
    const int header = m_model.lastHeaderRow();
    for (const Member& m : members) {
        // Each new sheet is inserted at the active index and made active again, so the next
        // member's sheet goes in front of it. The sheet at at + 1 is the previous member's sheet,
        // or the start sheet for the first member.
        const int at = b.activeSheetIndex();
        // w is the body extent of the sheet before insertion, at least one row past the header,
        // and it bounds both loops below.
        const int w = std::max(b.sheet(at).lastRow(), header + 1);
        m_sheets.insertSheet();
        m_model.readGeometry();
        b.setNumber(at, int(TitleRow::Object), kTitleValueCol, m.kod);
        b.setNumber(at, int(TitleRow::Object), kTitleExtraCol, m.tip);
        b.setText(at, int(TitleRow::Kind), kTitleValueCol, QStringLiteral("Объект"));
        b.setText(at, kLastTitleRow, kFirstDataCol, title + QStringLiteral(" - ") + m.name);
        // The tab tells whose allotment the sheet holds, as a sheet placed for an object.
        Placement::nameTab(b, at, m.name);
        // A failed fill stops the command, and the sheets already made stay in the workbook.
        if (!m_fillActive())
            return false;
        b.setActiveSheet(at);
        const Sheet& behind = b.sheet(at + 1);
        // Prices are copied back from the sheet behind after filling, and a cell without a numeric
        // price there is cleared. Each object sheet therefore carries the start sheet's prices.
        for (int r = header + 1; r <= w; ++r) {
            double price = 0;
            if (numberAt(behind, r, kSvodPrice, price))
                b.setNumber(at, r, kSvodPrice, price);
            else
                b.clearCell(at, r, kSvodPrice);
        }
        Sheet& sh = b.sheet(at);
        // The cost is recomputed as volume times price only for rows with a volume. Rows with a
        // zero volume are hidden and keep whatever cost they had.
        for (int r = header + 1; r <= w; ++r) {
            const double volume = numberOr0(sh, r, kSvodVolume);
            // The new sheet took the hidden rows of the sheet behind: each shows its own items.
            sh.setRowHidden(r, volume == 0);
            if (volume != 0)
                b.setNumber(at, r, kSvodCost, volume * numberOr0(sh, r, kSvodPrice));
        }
    }
    // The header and the body wrap; a title line wrapped in its narrow cell would show its
    // first word only.
    const int active = b.activeSheetIndex();
    // Wrapping covers the first header row through the last row, over columns 1..lastCol taken
    // from the column identification sheet.
    b.setFormat(active,
                CellRange(kFirstHeaderRow, 1, std::max(kFirstHeaderRow, b.sheet(active).lastRow()),
                          std::max(1, lastCol)),
                [](CellFormat& f) { f.wordWrap = true; });
    // The cursor lands on the first body row, in the first data column.
    SheetOptions o = b.sheet(active).options();
    o.activeRow = header + 1;
    o.activeCol = kFirstDataCol;
    o.selection = CellRange::cell(o.activeRow, o.activeCol);
    b.sheet(active).setOptions(o);
    return true;
}
