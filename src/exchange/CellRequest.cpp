/*
 * Builds what one data cell asks of the funds. CellIdentification merges the row and column
 * identifications, and CellPeriod picks the period; one of the ResolvePeriod functions then turns
 * that period into a year and value columns. BuildKoVector, FundKeyValues and BindFundKeys turn
 * the finished request into the key a fund row is matched by. ForEachIdentifiedCell walks a
 * sheet's body and hands each identified cell with its unresolved period to a visitor, which is
 * expected to resolve it before using the keys.
 */
#include "exchange/CellRequest.h"

#include "book/model/Sheet.h"
#include "core/db/DbStatement.h"

// A year of 1 or more selects an operational table, and an object type at or above the objects
// directory type selects an element table.
FundTable CellRequest::table() const {
    if (operational())
        return objectTable() ? FundTable::OperElm : FundTable::OperAgr;
    return objectTable() ? FundTable::DolgElm : FundTable::DolgAgr;
}

std::optional<CellRequest> CellIdentification(const IdentVector& row, const IdentVector& col) {
    CellRequest q;
    // For each field the row's value wins when nonzero, otherwise the column's; with neither
    // naming an indicator the cell is skipped.
    q.kodpok = row.indicator != 0 ? row.indicator : col.indicator;
    if (q.kodpok == 0)
        return std::nullopt;
    q.kodpok1 = row.attr1 != 0 ? row.attr1 : col.attr1;
    q.kodpok2 = row.attr2 != 0 ? row.attr2 : col.attr2;

    auto allZero = [](const IdentVector& v) {
        if (v.object.code != 0)
            return false;
        for (const ElementRef& e : v.cuts)
            if (e.code != 0)
                return false;
        return true;
    };
    // A cell is also skipped when neither vector names an object or any cut.
    if (allZero(row) && allZero(col))
        return std::nullopt;

    q.object = row.object.code != 0 ? row.object : col.object;
    // Cuts merge slot by slot, so a row cut in slot 0 and a column cut in slot 2 both survive.
    for (size_t k = 0; k < 4; ++k)
        q.cuts[k] = row.cuts[k].code != 0 ? row.cuts[k] : col.cuts[k];
    // An object from the objects directory clears every cut, while any cut taken from that
    // directory rejects the cell.
    if (q.object.type == kObjectsDirectoryType) {
        q.cuts.fill(ElementRef{});
    } else {
        for (const ElementRef& e : q.cuts)
            if (e.type == kObjectsDirectoryType)
                return std::nullopt;
    }
    return q;
}

PeriodBounds CellPeriod(const IdentVector& row, const IdentVector& col) {
    return row.period.beginYear != 0 ? row.period : col.period;
}

bool ResolvePeriodForRead(const PeriodBounds& p, const StoragePeriods& lists, CellRequest& q) {
    q.valueCols.clear();
    q.range = false;
    // Long-term fund: years are looked up in lists.dolg, and position 0 means not listed. An end
    // year that is unlisted or equal to the begin year gives the single column of the begin year.
    // A listed end year after it gives the range of positions, while one before it skips the cell.
    if (p.beginMonth == 0) {
        const int p1 = YearPosition(p.beginYear, lists.dolg);
        if (p1 == 0)
            return false;
        int p2 = YearPosition(p.endYear, lists.dolg);
        if (p2 != 0) {
            if (p.beginYear == p.endYear)
                p2 = 0;
            else if (p.beginYear > p.endYear)
                return false;
        }
        q.god = 0;
        if (p2 != 0) {
            q.valueCols = YearRangePositions(p.beginYear, p.endYear, lists.dolg);
            q.range = true;
        } else {
            q.valueCols = {p1};
        }
        return true;
    }
    // Operational fund: the year must be listed in lists.oper and the end year absent or equal.
    // Months 3 to 5 give columns {3, 4, 5} as a range, 4 to 4 gives {4}, and 5 to 3 or any month
    // of 13 or more is skipped.
    if (YearPosition(p.beginYear, lists.oper) == 0)
        return false;
    if (p.endYear != 0 && p.endYear != p.beginYear)
        return false;
    const int first = p.beginMonth;
    int last = p.endMonth;
    if (first >= 13 || last >= 13 || (last != 0 && last < first))
        return false;
    if (last == first)
        last = 0;
    q.god = p.beginYear;
    if (last == 0) {
        q.valueCols = {first};
    } else {
        for (int m = first; m <= last; ++m)
            q.valueCols.append(m);
        q.range = true;
    }
    return true;
}

bool ResolvePeriodForStore(const PeriodBounds& p, const StoragePeriods& lists, CellRequest& q) {
    q.valueCols.clear();
    q.range = false;
    // Storing writes one column only, so any end year, an end month or a month past 12 skips the
    // cell; the long-term fund stores at the year's position with year 0.
    if (p.endYear != 0)
        return false;
    if (p.beginMonth == 0) {
        const int pos = YearPosition(p.beginYear, lists.dolg);
        if (pos == 0)
            return false;
        q.god = 0;
        q.valueCols = {pos};
        return true;
    }
    if (YearPosition(p.beginYear, lists.oper) == 0 || p.endMonth != 0 || p.beginMonth > 12)
        return false;
    q.god = p.beginYear;
    q.valueCols = {p.beginMonth};
    return true;
}

// Slots 1..n are filled by element type, with cuts overwriting the object when they share a type.
// For example, n = 3 with object type 2 code 7 and a cut of type 1 code 4 gives [4, 7, 0],
// followed by the indicator codes. Types outside 1..n are dropped.
QList<double> BuildKoVector(const CellRequest& q, int n) {
    QList<double> ko(n, 0.0);
    auto put = [&](const ElementRef& e) {
        if (e.type >= 1 && e.type <= n)
            ko[e.type - 1] = e.code;
    };
    put(q.object);
    for (const ElementRef& e : q.cuts)
        put(e);
    ko << q.kodpok << q.kodpok1 << q.kodpok2;
    if (q.operational())
        ko << q.god;
    return ko;
}

FundKey FundKeyValues(const CellRequest& q, int n) {
    FundKey key;
    // Object tables key on the object code alone, matching the single KODFOLDER parameter bound
    // below.
    if (q.objectTable()) {
        key << q.object.code;
    } else {
        key.resize(n, 0);
        auto put = [&](const ElementRef& e) {
            if (e.type >= 1 && e.type <= n)
                key[e.type - 1] = e.code;
        };
        put(q.object);
        for (const ElementRef& e : q.cuts)
            put(e);
    }
    key << q.kodpok << q.kodpok1 << q.kodpok2;
    if (q.operational())
        key << q.god;
    return key;
}

// The KO parameters are named from 1 and taken from the first aggrCount entries of BuildKoVector,
// which always has at least that many.
void BindFundKeys(DbStatement& q, const CellRequest& request, int aggrCount) {
    if (request.objectTable()) {
        q.setParam(QStringLiteral("KODFOLDER"), request.object.code);
    } else {
        const QList<double> ko = BuildKoVector(request, aggrCount);
        for (int i = 0; i < aggrCount; ++i)
            q.setParam(QStringLiteral("KO%1").arg(i + 1), ko[i]);
    }
    q.setParam(QStringLiteral("KODPOK"), request.kodpok);
    q.setParam(QStringLiteral("KODPOK1"), request.kodpok1);
    q.setParam(QStringLiteral("KODPOK2"), request.kodpok2);
    if (request.operational())
        q.setParam(QStringLiteral("GOD"), request.god);
}

void ForEachIdentifiedCell(const Sheet& sheet, const TableIdentification& ident,
                           const std::vector<IdentVector>& cols,
                           const std::function<void(int row, int col, CellRequest& cell,
                                                    const PeriodBounds& period)>& visit,
                           const std::function<void()>& step) {
    using TableLayout::kFirstDataCol;
    // Both bounds are inclusive; cols must hold one vector per column from kFirstDataCol to
    // lastCol.
    for (int r = ident.firstBodyRow(); r <= ident.lastRow; ++r) {
        for (int c = kFirstDataCol; c <= ident.lastCol; ++c) {
            // step is called before any filter, so skipped cells still advance the progress.
            if (step)
                step();
            if (ident.colKind(c) != SpecialKind::None)
                continue;
            // Only a text reads "X"; a number's text is not made for nothing.
            const int type = sheet.type(r, c);
            // Negative-type cells are skipped, as are text cells whose text is exactly "X".
            if (type < 0 || (type == 2 && sheet.text(r, c) == QLatin1String("X")))
                continue;
            const IdentVector& colVector = cols[size_t(c - kFirstDataCol)];
            auto cell = CellIdentification(ident.row(r), colVector);
            // The visitor receives a mutable request and the raw period, and must resolve the
            // period itself.
            if (cell)
                visit(r, c, *cell, CellPeriod(ident.row(r), colVector));
        }
    }
}
