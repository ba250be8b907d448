/*
 * Manages the instance sheets (1 to sheetCount - 2) and the options shared across sheets.
 * Inserting and deleting sheets first calls removeObjectListLink, which clears the table's object
 * list link in the database; a database error there is rolled back and does not stop the sheet
 * change. insertLaidOut creates a sheet before the active one and copies the layout, header, side
 * column and non-data columns into it, but no data. The other methods adjust the edit group, the
 * text rows, protection and the maximum column across the sheets.
 */
#include "table/InstanceSheets.h"

#include "core/db/DbError.h"
#include "core/db/DbStatement.h"
#include "core/db/DbTransaction.h"
#include "table/IdentModel.h"
#include "core/Prompter.h"
#include "table/TableRef.h"
#include "core/db/TdmMSSQL.h"
#include "book/model/Workbook.h"

#include <algorithm>

using namespace TableLayout;

InstanceSheets::InstanceSheets(TdmMSSQL& dm, IdentModel& model, Prompter& prompter, TableRef& table)
    : m_dm(dm), m_model(model), m_prompter(prompter), m_table(table) {}

Workbook& InstanceSheets::book() const {
    return m_model.book();
}

void InstanceSheets::removeObjectListLink() {
    // Nothing is done in title mode or when no table element is open.
    if (m_titleMode || m_table.kodElmt == 0)
        return;
    try {
        DbStatement& q = m_dm.query(QStringLiteral("quCommonTAB"));
        q.setSql(QStringLiteral("Update CAT set kodspis = 0 where kodelmt = ") +
                 QString::number(m_table.kodElmt));
        q.clearParams();
        RunInTransaction(m_dm.dbTab, [&] { q.execute(); });
        // The held link is cleared only after the update has run without error.
        m_table.kodSpis = 0;
        DbStatement& cat = m_dm.query(QStringLiteral("quCAT"));
        // Reopening and relocating the cursor makes an already open query show the cleared link on
        // the table's row.
        if (cat.isOpen()) {
            cat.close();
            cat.open();
            cat.locate(QStringLiteral("KODELMT"), m_table.kodElmt);
        }
    } catch (const DbError&) {
        // The sheets change all the same; the link is only advice for expanding.
        RollbackQuietly(m_dm.dbTab);
    }
}

bool InstanceSheets::insertSheet() {
    if (!m_model.isInstanceSheet(book().activeSheetIndex()))
        return false;
    removeObjectListLink();
    return insertLaidOut(m_model);
}

bool InstanceSheets::insertLaidOut(IdentModel& model) {
    Workbook& b = model.book();
    const int at = b.activeSheetIndex();
    if (!model.isInstanceSheet(at))
        return false;
    b.beginUpdate();
    Sheet& fresh = b.insertSheet(at);
    // insertSheet(at) takes the active index, so the former active sheet moves to at + 1 and
    // serves as the source.
    const int from = at + 1;
    const Sheet& source = b.sheet(from);
    const int lastHeader = model.lastHeaderRow();
    const int lastCol = std::max(source.lastCol(), kSideCol);
    const int lastRow = source.lastRow();

    fresh.setDefaultFont(source.defaultFont());
    fresh.setDefaultRowHeight(source.defaultRowHeight());
    fresh.setDefaultColWidth(source.defaultColWidth());
    fresh.setMaxCol(source.maxCol());
    SheetOptions options = source.options();
    // Sizes and hidden flags keep the new instance looking like the others.
    for (int r = 1; r <= source.lastRowProps(); ++r)
        fresh.setRowProps(r, source.rowProps(r));
    for (int c = 1; c <= source.lastColProps(); ++c)
        fresh.setColProps(c, source.colProps(c));

    CopyOptions copy;
    // The header block is copied in full. In the body, only the side column and non-data columns
    // are copied, so data cells start empty. Example: a column with special kind 2 is copied,
    // while kind 0 stays blank.
    b.copyRange(b, from, CellRange(1, 1, lastHeader, lastCol), at, 1, 1, copy);
    if (lastRow > lastHeader) {
        b.copyRange(b, from, CellRange(lastHeader + 1, kSideCol, lastRow, kSideCol), at,
                    lastHeader + 1, kSideCol, copy);
        for (int c = kFirstDataCol; c <= lastCol; ++c)
            if (!model.isDataColumn(c))
                b.copyRange(b, from, CellRange(lastHeader + 1, c, lastRow, c), at, lastHeader + 1,
                            c, copy);
    }
    // Drop-downs are rebuilt with the same name, position, items and selection.
    for (const DropDownObject& o : source.objects()) {
        const int id = fresh.addDropDown(o.name, o.position, o.items);
        fresh.setObjectSelected(id, o.selected);
    }
    // Only values are cleared, so the new instance's title identification starts blank but keeps
    // its formatting.
    b.clearRange(at, CellRange(kFirstTitleRow, 1, kLastTitleRow, kColumnCount), ClearWhat::Values);

    for (int r = 1; r < model.firstShownTitleRow(); ++r)
        fresh.setRowHidden(r, true);
    fresh.setColHidden(kSettingsCol, true);
    for (int r = kFirstHeaderRow; r <= lastHeader; ++r)
        fresh.setRowHeading(r, QStringLiteral("---"));
    // The source's options are reused with the cursor moved to the first body cell.
    options.activeRow = lastHeader + 1;
    options.activeCol = kFirstDataCol;
    options.selection = CellRange::cell(options.activeRow, options.activeCol);
    fresh.setOptions(options);
    b.setActiveSheet(at);
    b.endUpdate();
    return true;
}

bool InstanceSheets::deleteSelected() {
    Workbook& b = book();
    const int active = b.activeSheetIndex();
    // With three sheets there is a single instance sheet, so the last one is never deleted.
    if (b.sheetCount() <= 3 && active == 1) {
        m_prompter.info(QStringLiteral("Лист только один: удалить нельзя"));
        return false;
    }
    if (!m_model.isInstanceSheet(active)) {
        m_prompter.info(QStringLiteral("Служебный лист удалить нельзя"));
        return false;
    }
    removeObjectListLink();

    // Deletes one consecutive run starting at the lowest selected sheet. Example: with {2, 3, 5}
    // selected and 6 instances, sheets 2 and 3 go. If the run covers every instance, it is cut
    // short so one sheet remains. A run that starts beyond the instance sheets deletes nothing.
    QList<int> selected = b.editGroup();
    std::sort(selected.begin(), selected.end());
    const int instances = m_model.instanceCount();
    const int first = selected.isEmpty() ? active : selected.first();
    int last = first;
    while (last + 1 <= instances && selected.contains(last + 1))
        ++last;
    last = std::min(last, instances);
    if (first == 1 && last >= instances)
        last = instances - 1;
    if (last < first)
        return false;

    b.beginUpdate();
    b.setActiveSheet(std::min(active, instances));
    for (int i = 1; i <= b.sheetCount(); ++i)
        if (i != b.activeSheetIndex())
            b.setInEditGroup(i, false);
    // Deleting from the end keeps the indices of the remaining sheets in the run valid. An active
    // sheet is moved to a neighbour before it is deleted (the next one for sheet 1).
    for (int i = last; i >= first; --i) {
        if (b.activeSheetIndex() == i)
            b.setActiveSheet(i == 1 ? i + 1 : i - 1);
        b.deleteSheet(i);
    }
    // The target comes from the original active index, clamped to the instances that are left.
    const int target = std::clamp(active == 1 ? 1 : active - 1, 1, m_model.instanceCount());
    b.setActiveSheet(target);
    b.endUpdate();
    return true;
}

void InstanceSheets::selectAll() {
    for (int i = 1; i <= m_model.instanceCount(); ++i)
        book().setInEditGroup(i, true);
}

void InstanceSheets::keepOnlyActiveInGroup() {
    Workbook& b = book();
    // The active sheet's own flag is cleared too: it belongs to the group only while it
    // is active, so switching sheets must not carry a group along.
    for (int i = 1; i <= b.sheetCount(); ++i)
        if (i == b.activeSheetIndex() || b.isInEditGroup(i))
            b.setInEditGroup(i, false);
}

bool InstanceSheets::accompanyingTextShown() const {
    // Sheet 1 decides the state reported for all sheets.
    return !book().sheet(1).rowHidden(kFirstTextRow);
}

void InstanceSheets::setAccompanyingTextShown(bool shown) {
    Workbook& b = book();
    int k = m_model.extraTextLines();
    // Turning the text on with no lines configured stores 2 lines.
    if (shown && k == 0) {
        k = 2;
        m_model.setExtraTextLines(k);
    }
    // Every sheet except the column identification sheet is changed. Rows kFirstTextRow to
    // kFirstTextRow + k stay shown, so k = 2 shows three rows.
    for (int s = 1; s < m_model.colIdentSheet(); ++s) {
        Sheet& sheet = b.sheet(s);
        for (int r = kFirstTextRow; r <= kLastTextRow; ++r)
            sheet.setRowHidden(r, !shown || r > kFirstTextRow + k);
    }
}

bool InstanceSheets::protectionOn() const {
    return book().activeSheet().options().protection;
}

void InstanceSheets::toggleProtection() {
    // Every sheet takes the opposite of the active sheet's state, which brings mixed states back
    // into line.
    const bool on = !protectionOn();
    for (int s = 1; s <= book().sheetCount(); ++s) {
        Sheet& sheet = book().sheet(s);
        SheetOptions o = sheet.options();
        o.protection = on;
        sheet.setOptions(o);
    }
}

void InstanceSheets::setColumnCount255() {
    // Every sheet is changed, including the identification sheets.
    for (int s = 1; s <= book().sheetCount(); ++s)
        book().sheet(s).setMaxCol(kColumnCount - 1);
}
