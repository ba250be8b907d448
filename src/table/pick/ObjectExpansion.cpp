/*
 * Finds the objects that go under a line in "Развернуть". prepare installs a callback in the
 * placement request. For each line, the callback reads the five identification slots of a side row
 * or an instance sheet's title and turns them into a key of (code, directory) pairs through keyOf.
 * It then queries ELM for the objects that match every pair. Failures are reported through the
 * prompter and returned as nullopt, so the placement skips that line.
 */
#include "table/pick/ObjectExpansion.h"

#include "core/db/DbError.h"
#include "core/db/DbStatement.h"
#include "core/Helpers.h"
#include "table/IdentModel.h"
#include "table/pick/Placement.h"
#include "core/Prompter.h"
#include "core/db/TdmMSSQL.h"
#include "table/pick/ToldRead.h"

#include "outline/ChangeFlags.h"
#include "book/model/Workbook.h"

using namespace TableLayout;

ObjectExpansion::ObjectExpansion(TdmMSSQL& dm, IdentModel& model, Prompter& prompter)
    : m_dm(dm), m_model(model), m_prompter(prompter) {}

QString ObjectExpansion::untyped(int row, double code) {
    return QStringLiteral("Код ") + CodeText(code) + QStringLiteral(" в строке ") +
           QString::number(row) +
           QStringLiteral(" без типа справочника: подчиненные объекты не определены");
}

bool ObjectExpansion::allowed(IdentMode region) const {
    if (region == IdentMode::Side || region == IdentMode::Title)
        return true;
    m_prompter.error(notInHeader());
    return false;
}

void ObjectExpansion::prepare(PlacementRequest& request) {
    const bool title = request.region == IdentMode::Title;
    // The callback captures this, so the ObjectExpansion must outlive the request's use of it. Its
    // argument is a row for the side and a sheet index for the title.
    request.subordinates = [this, title](int line) -> std::optional<QList<PickedEntry>> {
        const std::optional<QList<KeyPair>> key = title ? titleKey(line) : sideKey(line);
        if (!key)
            return std::nullopt;
        return members(*key);
    };
}

std::optional<QList<ObjectExpansion::KeyPair>> ObjectExpansion::keyOf(const Slots& s, int row,
                                                                      const int* rows) const {
    QList<KeyPair> key;
    // When the object slot already holds the objects directory, the key stays empty and noKey is
    // reported. Slots whose code is zero or negative are empty and are skipped.
    if (s.types[0] != kObjectsDirectoryType) {
        for (int i = 0; i < 5; ++i) {
            if (s.codes[i] <= 0)
                continue;
            if (slotDirectory(s.types[i]) == SlotDirectory::Untyped) {
                // A title passes the row of each slot so the message names the exact row. The side
                // passes null and names its own row.
                m_prompter.error(untyped(rows ? rows[i] : row, s.codes[i]));
                return std::nullopt;
            }
            key.append({s.codes[i], s.types[i]});
        }
    }
    if (key.isEmpty()) {
        m_prompter.error(noKey(row));
        return std::nullopt;
    }
    return key;
}

std::optional<QList<ObjectExpansion::KeyPair>> ObjectExpansion::sideKey(int row) const {
    const Sheet& sh = m_model.book().sheet(m_model.rowIdentSheet());
    Slots s;
    for (int i = 0; i < 5; ++i) {
        // Position 0 is the object slot and positions 1 to 4 are the four cuts, each with its type
        // slot.
        const Slot code = i == 0 ? Slot::Object : cutSlot(i - 1);
        const Slot type = i == 0 ? Slot::ObjectType : cutTypeSlot(i - 1);
        s.codes[i] = sh.number(row, rowSlotColumn(code));
        s.types[i] = int(sh.number(row, rowSlotColumn(type)));
    }
    return keyOf(s, row, nullptr);
}

std::optional<QList<ObjectExpansion::KeyPair>> ObjectExpansion::titleKey(int sheet) const {
    const Sheet& sh = m_model.book().sheet(sheet);
    Slots s;
    int rows[5];
    for (int i = 0; i < 5; ++i) {
        // The title's object and cut rows follow one another from TitleRow::Object. The code is in
        // the value column and the type in the extra column.
        rows[i] = int(TitleRow::Object) + i;
        s.codes[i] = sh.number(rows[i], kTitleValueCol);
        s.types[i] = int(sh.number(rows[i], kTitleExtraCol));
    }
    return keyOf(s, int(TitleRow::Object), rows);
}

QStringList ObjectExpansion::membersSql(const QList<KeyPair>& key) {
    QStringList conditions;
    for (int i = 0; i < key.size(); ++i)
        conditions << QStringLiteral("KOD%1=:KOD%2").arg(key[i].directory).arg(i + 1);
    return {QStringLiteral("SELECT KODFOLDER, NAMEFOLDER FROM ELM WHERE"),
            conditions.join(QStringLiteral(" and ")), QStringLiteral("ORDER BY NPP")};
}

std::optional<QList<PickedEntry>> ObjectExpansion::members(const QList<KeyPair>& key) const {
    DbStatement& q = m_dm.query(QStringLiteral("quCommonMAIN"));
    // The read runs inside ToldRead with readFailed as its message. Per the header, a database
    // error yields nullopt instead of a list.
    return ToldRead(q, m_prompter, readFailed(), [&] {
        QList<PickedEntry> found;
        // The named statement is shared with other readers, so it is closed before its SQL and
        // parameters are replaced.
        q.close();
        q.setSql(membersSql(key));
        q.clearParams();
        for (int i = 0; i < key.size(); ++i)
            q.setParam(QStringLiteral("KOD%1").arg(i + 1), key[i].code);
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            PickedEntry e;
            e.code = q.value(0).toDouble();
            e.directory = kObjectsDirectoryType;
            e.name = q.value(1).toString().trimmed();
            found << e;
        }
        q.close();
        return found;
    });
}
