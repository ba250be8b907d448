/*
 * Creates, replaces and deletes object lists in the database from the table's identification.
 * lists() reloads list codes and names into m_lists, and remove() indexes m_lists, so lists() must
 * run first. checkObjectsOnly refuses identification that holds indicators or periods. members()
 * turns visible side rows, or each instance sheet's title block, into ListMember records. create
 * and remove write through stored procedures inside two transactions, one per database, and report
 * failures through reportFailure.
 */
#include "table/ObjectLists.h"
#include "core/RightsText.h"

#include "outline/ChangeFlags.h"
#include "core/db/DbError.h"
#include "core/db/DbProcedure.h"
#include "core/db/DbStatement.h"
#include "core/db/DbTransaction.h"
#include "core/Helpers.h"
#include "table/IdentModel.h"
#include "core/Prompter.h"
#include "core/ServerErrors.h"
#include "core/db/TdmMSSQL.h"

#include "book/model/Workbook.h"

using namespace TableLayout;

ObjectLists::ObjectLists(TdmMSSQL& dm, IdentModel& model, Prompter& prompter, int kodElmt)
    : m_dm(dm), m_model(model), m_prompter(prompter), m_kodElmt(kodElmt) {}

QList<ObjectLists::ListRow> ObjectLists::lists() {
    DbStatement& q = m_dm.query(QStringLiteral("quSPIS"));
    // Closing before opening makes the query fetch current rows; m_lists is replaced, not appended
    // to.
    q.close();
    q.open();
    m_lists.clear();
    for (q.first(); !q.eof(); q.next())
        m_lists.append({q.value(QStringLiteral("KODSPIS")).toInt(),
                        q.value(QStringLiteral("NAME")).toString()});
    q.close();
    return m_lists;
}

bool ObjectLists::checkObjectsOnly(IdentMode mode) {
    // Geometry is reread so that firstBodyRow matches the layout cell.
    m_model.readGeometry();
    const Workbook& b = m_model.book();
    bool objectsOnly = true;
    // Side checks the body rows of the row identification sheet, Title checks each instance
    // sheet's title block, and any other mode is refused.
    if (mode == IdentMode::Side) {
        const Sheet& s = b.sheet(m_model.rowIdentSheet());
        // Hidden rows count too: a list made from a table names objects only.
        for (int r = m_model.firstBodyRow(); r <= s.lastRow() && objectsOnly; ++r)
            for (Slot slot :
                 {Slot::IndicatorCode, Slot::IndicatorShown, Slot::PeriodStart, Slot::PeriodEnd})
                if (s.number(r, rowSlotColumn(slot)) != 0)
                    objectsOnly = false;
    } else if (mode == IdentMode::Title) {
        for (int sh = 1; sh <= m_model.instanceCount() && objectsOnly; ++sh)
            for (TitleRow t : {TitleRow::Indicator, TitleRow::PeriodStart, TitleRow::PeriodEnd})
                if (b.sheet(sh).number(int(t), kTitleValueCol) != 0)
                    objectsOnly = false;
    } else {
        objectsOnly = false;
    }
    if (!objectsOnly)
        m_prompter.info(cannotCreate());
    return objectsOnly;
}

QList<ListMember> ObjectLists::members(IdentMode mode) const {
    QList<ListMember> list;
    const Workbook& b = m_model.book();
    auto trunc = [this](double v) { return TruncToInt(v, m_prompter); };
    // npp counts visible rows only, starting after the last header row. Example: with
    // lastHeaderRow 4, row 5 hidden and row 6 shown, row 6 gets npp 5. Codes stay doubles; types
    // and level are truncated.
    if (mode == IdentMode::Side) {
        const Sheet& s = b.sheet(m_model.rowIdentSheet());
        const int H = m_model.lastHeaderRow();
        int k = 0;
        for (int r = H + 1; r <= s.lastRow(); ++r) {
            if (s.rowHidden(r))
                continue;
            ListMember m;
            m.npp = H + ++k;
            m.name = s.text(r, kSideCol);
            m.kod = s.number(r, rowSlotColumn(Slot::Object));
            m.tip = trunc(s.number(r, rowSlotColumn(Slot::ObjectType)));
            for (int i = 0; i < 4; ++i) {
                m.kods[i] = s.number(r, rowSlotColumn(cutSlot(i)));
                m.tips[i] = trunc(s.number(r, rowSlotColumn(cutTypeSlot(i))));
            }
            m.ur = trunc(s.number(r, rowSlotColumn(Slot::Level)));
            list << m;
        }
        return list;
    }
    int k = 0;
    // Any mode other than Side reads the title blocks, visiting sheets from last to first and
    // numbering them from 1.
    for (int sh = m_model.instanceCount(); sh >= 1; --sh) {
        const Sheet& s = b.sheet(sh);
        ListMember m;
        m.npp = ++k;
        for (int r = kFirstTitleRow; r <= kLastTitleRow; ++r)
            if (!s.rowHidden(r))
                m.name += QLatin1Char(' ') + s.text(r, kTitleValueCol);
        m.kod = s.number(int(TitleRow::Object), kTitleValueCol);
        m.tip = trunc(s.number(int(TitleRow::Object), kTitleExtraCol));
        for (int i = 0; i < 4; ++i) {
            m.kods[i] = s.number(int(titleCutRow(i)), kTitleValueCol);
            m.tips[i] = trunc(s.number(int(titleCutRow(i)), kTitleExtraCol));
        }
        m.ur = trunc(s.number(int(TitleRow::Level), kTitleValueCol));
        list << m;
    }
    return list;
}

void ObjectLists::reportFailure(const DbError& e, std::initializer_list<DbTransaction*> undone,
                                const QString& forbidden, const QString& failed) {
    // Transactions are rolled back in the order given. A rights error shows the user name with the
    // forbidden text; any other error shows the failed text with the server message.
    for (DbTransaction* t : undone)
        t->rollback();
    if (IsRightsError(e.message(), e.sqlCode()))
        m_prompter.error(RightsText::forbidden(m_dm.dbMain.userName(), forbidden));
    else
        m_prompter.error(WithServerText(failed, e.message()));
}

void ObjectLists::deleteList(int kodSpis, bool whole) {
    DbProcedure& del = m_dm.storedProc(QStringLiteral("spDeleteSpis"));
    del.clearParams();
    del.setParam(QStringLiteral("KODSPIS"), kodSpis);
    // The whole flag is passed as 1 or 0.
    del.setParam(QStringLiteral("P_USL"), whole ? 1 : 0);
    del.execute();
}

void ObjectLists::unlinkTables(int kodSpis) {
    DbStatement& q = m_dm.query(QStringLiteral("quCommonTAB"));
    // Clears the link of every table that points at the list; no transaction of its own is opened,
    // so callers commit it.
    q.setSql(QStringLiteral("UPDATE CAT SET KODSPIS = 0 WHERE KODSPIS = ") +
             QString::number(kodSpis));
    q.clearParams();
    q.execute();
}

void ObjectLists::writeMembers(int kodSpis, const QList<ListMember>& members) {
    DbProcedure& p = m_dm.storedProc(QStringLiteral("spInsertSpisElmt"));
    for (const ListMember& m : members) {
        // Parameters are cleared for each member so no value carries over from the previous one.
        p.clearParams();
        p.setParam(QStringLiteral("KODSPIS"), kodSpis);
        p.setParam(QStringLiteral("NPP"), m.npp);
        p.setParam(QStringLiteral("KOD"), m.kod);
        p.setParam(QStringLiteral("TIP"), m.tip);
        for (int i = 0; i < 4; ++i) {
            p.setParam(QStringLiteral("KOD%1").arg(i + 1), m.kods[i]);
            p.setParam(QStringLiteral("TIP%1").arg(i + 1), m.tips[i]);
        }
        p.setParam(QStringLiteral("UR"), m.ur);
        p.setParam(QStringLiteral("NAMEOBJ"), m.name);
        p.execute();
    }
}

// Both databases are written before either commits, and the unlinking of the tables
// commits first: a failure while the list is written unlinks nothing, and no table is
// left pointing at a list that was not written.
bool ObjectLists::create(IdentMode mode, const QString& name) {
    // A blank name returns false without a message.
    if (IsBlank(name))
        return false;
    if (name.size() > kMaxNameLength) {
        m_prompter.error(nameTooLong());
        return false;
    }
    int existing = 0;
    // If several lists share the name, the last match is the one replaced.
    for (const ListRow& row : lists())
        if (row.name == name)
            existing = row.kodSpis;
    if (existing != 0 && !m_prompter.confirm(replaceQuestion()))
        return false;
    const QList<ListMember> list = members(mode);

    DbTransaction fact(m_dm.dbMain);
    DbTransaction tab(m_dm.dbTab);
    bool tablesStep = false;
    try {
        int kodSpis = existing;
        // A list being replaced keeps its code and loses its members; a new list gets its code
        // from the KODSP output.
        if (existing != 0) {
            deleteList(existing, false);
        } else {
            DbProcedure& ins = m_dm.storedProc(QStringLiteral("spInsertSpis"));
            ins.clearParams();
            ins.setParam(QStringLiteral("NAME"), name);
            ins.execute();
            kodSpis = ins.output(QStringLiteral("KODSP")).toInt();
        }
        writeMembers(kodSpis, list);
        ChangeFlags flags(m_dm, m_prompter);
        flags.FlagChangeForOthers(QStringLiteral("spOneUSPIS"));
        // Only a replaced list can have tables pointing at it, so the table database is written
        // and committed only in that case.
        if (existing != 0) {
            tablesStep = true;
            unlinkTables(existing);
            flags.FlagChangeForOthers(QStringLiteral("spOneUCAT"));
            tab.commit();
        }
        fact.commit();
    } catch (const DbError& e) {
        // tablesStep picks the messages for the step that failed.
        reportFailure(e, {&tab, &fact},
                      tablesStep ? QStringLiteral(" запрещено изменение списков объектов")
                                 : QStringLiteral(" запрещено изменение списков"),
                      tablesStep ? QStringLiteral("Ошибка при корректировке списка. Повторите...")
                                 : QStringLiteral("Ошибка при записи списка. Повторите..."));
        return false;
    }
    return true;
}

bool ObjectLists::remove(int index) {
    // index refers to m_lists as loaded by the last lists() call.
    if (index < 0 || index >= m_lists.size())
        return false;
    const ListRow row = m_lists[index];
    if (!m_prompter.confirm(deleteQuestion(row.name)))
        return false;
    DbTransaction fact(m_dm.dbMain);
    DbTransaction tab(m_dm.dbTab);
    try {
        deleteList(row.kodSpis, true);
        ChangeFlags flags(m_dm, m_prompter);
        flags.FlagChangeForOthers(QStringLiteral("spOneUSPIS"));
        unlinkTables(row.kodSpis);
        flags.FlagChangeForOthers(QStringLiteral("spOneUCAT"));
        // The table database commits before the main one, as in create.
        tab.commit();
        fact.commit();
    } catch (const DbError& e) {
        reportFailure(e, {&tab, &fact}, QStringLiteral(" запрещено изменение списков объектов"),
                      QStringLiteral("Ошибка при удалении списка. Повторите..."));
        return false;
    }
    // Reloading keeps m_lists, and so later indexes, in line with the database.
    lists();
    return true;
}
