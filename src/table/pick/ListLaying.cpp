/*
 * Lays an object list from the database over the table, either as side rows on the row
 * identification sheet or as one title sheet per member. read() loads the members in npp order.
 * lay() asks before overwriting identified rows, wraps the laying in one undo step and, for
 * titles, links the list to the table in the database. The link is kept in that undo step through
 * callbacks that call linkTable() with the old or the new list code.
 */
#include "table/pick/ListLaying.h"

#include "outline/ChangeFlags.h"
#include "core/db/DbError.h"
#include "core/db/DbStatement.h"
#include "core/db/DbTransaction.h"
#include "table/IdentModel.h"
#include "table/InstanceSheets.h"
#include "table/pick/Placement.h"
#include "core/Prompter.h"
#include "core/ServerErrors.h"
#include "table/TableRef.h"
#include "core/db/TdmMSSQL.h"
#include "table/pick/ToldRead.h"

#include "book/model/Workbook.h"

using namespace TableLayout;

ListLaying::ListLaying(TdmMSSQL& dm, IdentModel& model, Prompter& prompter, InstanceSheets& sheets,
                       TableRef& table)
    : m_dm(dm), m_model(model), m_prompter(prompter), m_sheets(sheets), m_table(table) {}

std::optional<QList<ListMember>> ListLaying::read(int kodSpis) {
    DbStatement& q = m_dm.query(QStringLiteral("quCommonMAIN"));
    return ToldRead(q, m_prompter, readFailed(), [&] {
        QList<ListMember> members;
        q.close();
        q.setSql(QStringList{QStringLiteral("select * from spiselmt where kodspis = "),
                             QStringLiteral("(SELECT KODSPIS FROM SPIS where kodspis=:kodsp) "
                                            "order by npp")});
        q.clearParams();
        q.setParam(QStringLiteral("kodsp"), kodSpis);
        q.open();
        // Every field is read as a double; NPP, TIP, the TIPn fields and UR are then narrowed to
        // int.
        auto number = [&q](const QString& field) { return q.value(field).toDouble(); };
        for (q.first(); !q.eof(); q.next()) {
            ListMember m;
            m.npp = int(number(QStringLiteral("NPP")));
            m.kod = number(QStringLiteral("KOD"));
            m.tip = int(number(QStringLiteral("TIP")));
            for (int i = 0; i < 4; ++i) {
                m.kods[i] = number(QStringLiteral("KOD%1").arg(i + 1));
                m.tips[i] = int(number(QStringLiteral("TIP%1").arg(i + 1)));
            }
            m.ur = int(number(QStringLiteral("UR")));
            m.name = q.value(QStringLiteral("NAMEOBJ")).toString();
            members << m;
        }
        q.close();
        return members;
    });
}

bool ListLaying::lay(IdentMode region, int kodSpis) {
    if (region != IdentMode::Side && region != IdentMode::Title)
        return false;
    const std::optional<QList<ListMember>> members = read(kodSpis);
    if (!members || members->isEmpty())
        return false;
    // Geometry is read again so lastHeaderRow() reflects the current sheets.
    m_model.readGeometry();
    // The side is laid over the first body rows: asked first when they are identified.
    if (region == IdentMode::Side) {
        const int H = m_model.lastHeaderRow();
        // Member i lands on row H + 1 + i; one identified row among them is enough to ask once,
        // and a No leaves everything untouched.
        for (int i = 0; i < members->size(); ++i)
            if (Placement::rowHasIdent(m_model, H + 1 + i)) {
                if (!m_prompter.confirm(Placement::overwriteRowsQuestion(), Answer::No))
                    return false;
                break;
            }
    }
    Workbook& b = m_model.book();
    const int before = m_table.kodSpis;
    b.undoStack().begin(QStringLiteral("Список объектов"));
    b.beginUpdate();
    bool laid = true;
    if (region == IdentMode::Side)
        laySide(*members);
    else
        laid = layTitle(*members);
    b.endUpdate();
    // The link is the database's, not the workbook's: it follows once the sheets are laid,
    // and taking the step back takes the link back too.
    if (laid && region == IdentMode::Title && link(kodSpis) && before != kodSpis) {
        TdmMSSQL& dm = m_dm;
        TableRef& table = m_table;
        Prompter& prompter = m_prompter;
        b.undoStack().noteOutside(
            [&dm, &table, &prompter, before] { linkTable(dm, table, prompter, before); },
            [&dm, &table, &prompter, kodSpis] { linkTable(dm, table, prompter, kodSpis); });
    }
    // The undo step is closed even when laying the title failed.
    b.undoStack().end();
    return laid;
}

void ListLaying::laySide(const QList<ListMember>& members) {
    Workbook& b = m_model.book();
    const int sheet = m_model.rowIdentSheet();
    const int H = m_model.lastHeaderRow();
    // Zero values are skipped, so after the clears below a zero member field leaves its slot
    // blank.
    auto put = [&](int row, Slot s, double v) {
        if (v != 0)
            b.setNumber(sheet, row, rowSlotColumn(s), v);
    };
    for (int i = 0; i < members.size(); ++i) {
        const ListMember& m = members[i];
        const int row = H + 1 + i;
        // The name goes to every sheet except the column identification sheet, the row
        // identification sheet included.
        for (int s = 1; s <= b.sheetCount(); ++s)
            if (s != m_model.colIdentSheet())
                b.setText(s, row, kSideCol, m.name);
        // Codes and their types lie in two slot spans, Object … Level and ObjectType … Cut4Type,
        // so each is cleared whole.
        b.clearRange(sheet,
                     CellRange(row, rowSlotColumn(Slot::Object), row, rowSlotColumn(Slot::Level)),
                     ClearWhat::All);
        b.clearRange(
            sheet,
            CellRange(row, rowSlotColumn(Slot::ObjectType), row, rowSlotColumn(Slot::Cut4Type)),
            ClearWhat::All);
        put(row, Slot::Object, m.kod);
        put(row, Slot::ObjectType, m.tip);
        for (int k = 0; k < 4; ++k) {
            put(row, cutSlot(k), m.kods[k]);
            put(row, cutTypeSlot(k), m.tips[k]);
        }
        put(row, Slot::Level, m.ur);
    }
}

bool ListLaying::layTitle(const QList<ListMember>& members) {
    Workbook& b = m_model.book();
    if (!Placement::keepActiveSheetOnly(m_model, m_prompter))
        return false;
    // With n members n - 1 sheets are added, giving sheets 1 … n.
    for (int i = 1; i < members.size(); ++i)
        m_sheets.insertSheet(); // in front of sheet 1, which stays active
    const int H = m_model.lastHeaderRow();
    const Sheet& rows = b.sheet(m_model.rowIdentSheet());
    const int lastBody = rows.lastRow();
    // Each tab is named after its member below; names the sheets hold now step aside
    // first, so no member gets a numbered name because of a tab about to be renamed.
    for (int i = 0; i < members.size(); ++i)
        b.renameSheet(1 + i, QStringLiteral("~%1~").arg(b.sheet(1 + i).id()));
    for (int i = 0; i < members.size(); ++i) {
        // Members go in reverse: with three members sheet 1 gets the third and sheet 3 the first.
        const ListMember& m = members[members.size() - 1 - i];
        const int sheet = 1 + i;
        b.clearRange(
            sheet,
            CellRange(int(TitleRow::Object), kTitleValueCol, int(TitleRow::Cut4), kTitleExtraCol),
            ClearWhat::All);
        // The level is cleared on its own and set again only when non-zero.
        b.clearCell(sheet, int(TitleRow::Level), kTitleValueCol);
        if (m.ur != 0)
            b.setNumber(sheet, int(TitleRow::Level), kTitleValueCol, m.ur);
        // Only names the identification sheet holds: a blank there is no reason to wipe
        // the sheet's own row name.
        for (int r = H + 1; r <= lastBody; ++r)
            if (rows.type(r, kSideCol) != 0)
                b.copyRange(b, m_model.rowIdentSheet(), CellRange(r, kSideCol, r, kSideCol), sheet,
                            r, kSideCol);
        Placement::setTitleName(b, sheet, m.name);
        Placement::nameTab(
            b, sheet, m.name.simplified().isEmpty() ? QStringLiteral("Лист%1").arg(sheet) : m.name);
        auto put = [&](TitleRow row, int col, double v) {
            if (v != 0)
                b.setNumber(sheet, int(row), col, v);
        };
        put(TitleRow::Object, kTitleValueCol, m.kod);
        put(TitleRow::Object, kTitleExtraCol, m.tip);
        for (int k = 0; k < 4; ++k) {
            put(titleCutRow(k), kTitleValueCol, m.kods[k]);
            put(titleCutRow(k), kTitleExtraCol, m.tips[k]);
        }
    }
    b.setActiveSheet(1);
    return true;
}

bool ListLaying::link(int kodSpis) {
    return linkTable(m_dm, m_table, m_prompter, kodSpis);
}

bool ListLaying::linkTable(TdmMSSQL& dm, TableRef& table, Prompter& prompter, int kodSpis) {
    // A table whose kodElmt is 0 is never linked.
    if (table.kodElmt == 0)
        return false;
    try {
        table.writeListLink(dm, kodSpis);
        return true;
    } catch (const DbError& e) {
        // A rights error is shown as a warning naming the database user; any other error is shown
        // with the server's own text.
        if (IsRightsError(e.message(), e.sqlCode()))
            prompter.message(linkRefused(dm.dbMain.userName()), {}, PromptIcon::Warning);
        else
            prompter.error(WithServerText(linkFailed(), e.message()));
        return false;
    }
}
