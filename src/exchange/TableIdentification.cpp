/*
 * Reads the row and column identification sheets of a table model into plain vectors, and works
 * out the column vectors of one instance sheet with its title block filled in. ReadIdentification
 * refreshes the model's geometry first, then turns each body row and each data column into an
 * IdentVector through readRow and readCol. With tidy set, those two also write 0 back into the
 * workbook wherever a cut or object type has no code. readRow can then unhide the row on every
 * instance sheet. EffectiveColumns works on a copy of the column vectors, so the
 * TableIdentification it is given stays as read.
 */
#include "exchange/TableIdentification.h"

#include "book/model/Workbook.h"

using namespace TableLayout;

namespace {

IdentVector readRow(IdentModel& model, int r, bool tidy) {
    Workbook& book = model.book();
    const int sheet = model.rowIdentSheet();
    IdentVector v;
    v.indicator = model.rowCode(r, Slot::IndicatorCode);
    v.attr1 = model.rowCode(r, Slot::Attr1Code);
    v.attr2 = model.rowCode(r, Slot::Attr2Code);
    auto element = [&](int cut) {
        ElementRef e = model.rowElement(r, cut);
        // A type without a code is cleared both in the returned element and in the row
        // identification sheet: in the cut's type column, or in the object type column for cut -1.
        if (tidy && e.code == 0 && e.type != 0) {
            e.type = 0;
            book.setNumber(sheet, r, rowSlotColumn(cut < 0 ? Slot::ObjectType : cutTypeSlot(cut)),
                           0);
        }
        return e;
    };
    // A row that loses its objects-directory type is no longer a subordinate object's
    // row; with those rows hidden it would stay hidden for good.
    if (tidy && model.rowElement(r).code == 0 &&
        model.rowCode(r, Slot::ObjectType) == kObjectsDirectoryType &&
        model.setting(Setting::HideSubordinate) != 0) {
        // Instance sheets are numbered 1 through instanceCount, and the row is unhidden on each of
        // them.
        for (int s = 1; s <= model.instanceCount(); ++s)
            book.sheet(s).setRowHidden(r, false);
    }
    // This runs after the check above because, with tidy set, it writes 0 into the object type
    // slot that the check compares with kObjectsDirectoryType.
    v.object = element(-1);
    for (int k = 0; k < 4; ++k)
        v.cuts[size_t(k)] = element(k);
    v.period = ParsePeriodBounds(model.rowPeriod(r, Slot::PeriodStart).entry,
                                 model.rowPeriod(r, Slot::PeriodEnd).entry);
    return v;
}

IdentVector readCol(IdentModel& model, int c, bool tidy) {
    Workbook& book = model.book();
    const int sheet = model.colIdentSheet();
    IdentVector v;
    v.indicator = model.colCode(c, Slot::IndicatorCode);
    v.attr1 = model.colCode(c, Slot::Attr1Code);
    v.attr2 = model.colCode(c, Slot::Attr2Code);
    v.object = model.colElement(c);
    for (int k = 0; k < 4; ++k) {
        ElementRef e = model.colElement(c, k);
        if (tidy && e.code == 0 && e.type != 0) {
            e.type = 0;
            // In the column sheet the slots are rows, so the type cell is at the cut's slot row in
            // column c.
            book.setNumber(sheet, model.colSlotRow(cutTypeSlot(k)), c, 0);
        }
        v.cuts[size_t(k)] = e;
    }
    v.period = ParsePeriodBounds(model.colPeriod(c, Slot::PeriodStart).entry,
                                 model.colPeriod(c, Slot::PeriodEnd).entry);
    return v;
}

} // namespace

int TableIdentification::cellCount() const {
    // With no body rows or no data column the count is 0, which keeps a negative width or height
    // out of the product.
    if (!hasBody() || lastCol < kFirstDataCol)
        return 0;
    // Body rows run from lastHeaderRow + 1 to lastRow. For example, with lastHeaderRow 3, lastRow
    // 10 and lastCol = kFirstDataCol + 4, the count is 7 rows × 5 columns = 35.
    return (lastRow - lastHeaderRow) * (lastCol - kFirstDataCol + 1);
}

TableIdentification ReadIdentification(IdentModel& model, bool tidy) {
    model.readGeometry();
    const Workbook& book = model.book();
    TableIdentification ident;
    ident.lastHeaderRow = model.lastHeaderRow();
    // lastRow comes from the row identification sheet and lastCol from the column sheet; the
    // vectors are filled in the index order that row(r) and col(c) expect.
    ident.lastRow = book.sheet(model.rowIdentSheet()).lastRow();
    ident.lastCol = book.sheet(model.colIdentSheet()).lastCol();
    for (int r = ident.firstBodyRow(); r <= ident.lastRow; ++r)
        ident.rows.push_back(readRow(model, r, tidy));
    for (int c = kFirstDataCol; c <= ident.lastCol; ++c) {
        ident.cols.push_back(readCol(model, c, tidy));
        // colKinds is kept parallel to cols, one entry per data column.
        ident.colKinds.push_back(model.columnSpecialKind(c));
    }
    return ident;
}

std::vector<IdentVector> EffectiveColumns(const IdentModel& model, const TableIdentification& ident,
                                          int sheet) {
    IdentVector title;
    title.indicator = model.titleCode(sheet, TitleRow::Indicator);
    title.attr1 = model.titleCode(sheet, TitleRow::Attr1);
    title.attr2 = model.titleCode(sheet, TitleRow::Attr2);
    title.object = model.titleElement(sheet);
    for (int k = 0; k < 4; ++k)
        title.cuts[size_t(k)] = model.titleElement(sheet, k);
    title.period = ParsePeriodBounds(model.titlePeriod(sheet, TitleRow::PeriodStart).entry,
                                     model.titlePeriod(sheet, TitleRow::PeriodEnd).entry);

    // Each field group is filled on its own. A column with indicator 0 and attr1 5 takes the
    // title's indicator and keeps attr1 5.
    std::vector<IdentVector> result = ident.cols;
    for (IdentVector& v : result) {
        if (v.indicator == 0)
            v.indicator = title.indicator;
        if (v.attr1 == 0)
            v.attr1 = title.attr1;
        if (v.attr2 == 0)
            v.attr2 = title.attr2;
        // The object and each cut are replaced whole, type included, when their code is 0.
        if (v.object.code == 0)
            v.object = title.object;
        for (size_t k = 0; k < 4; ++k)
            if (v.cuts[k].code == 0)
                v.cuts[k] = title.cuts[k];
        // The period counts as empty when its beginYear is 0, and then the title's period bounds
        // are taken.
        if (v.period.beginYear == 0)
            v.period = title.period;
    }
    return result;
}
