/*
 * Keeps the list of aggregation directories in memory: names, attached flags and the count of
 * attached ones, read from quSpisAgr, plus the objects name from quNast. Each change (attach,
 * rename, add) runs on the server first and touches the lists only after success, then sets
 * m_layoutChanged. A position is 0-based, and the server's NUM_AGR is position + 1. close writes
 * the objects name and enabled flag to NAST.
 */
#include "directories/CompositionController.h"

#include "directories/AggregationSchema.h"
#include "outline/ChangeFlags.h"
#include "core/db/DbError.h"
#include "core/db/DbStatement.h"
#include "core/db/DbTransaction.h"
#include "core/Prompter.h"
#include "core/db/TdmMSSQL.h"

namespace {

// "T" in either case, with surrounding spaces, counts as true; anything else, an empty value
// included, counts as false.
bool isTrue(const QVariant& v) {
    return v.toString().trimmed().toUpper() == QLatin1String("T");
}

} // namespace

CompositionController::CompositionController(TdmMSSQL& dm, Prompter& prompter)
    : m_dm(dm), m_prompter(prompter) {}

// The lists are rebuilt from the query's rows in order, and the other methods take position i as
// directory number i + 1.
bool CompositionController::load() {
    try {
        DbStatement& agr = m_dm.query(QStringLiteral("quSpisAgr"));
        agr.close();
        agr.open();
        m_names.clear();
        m_attached.clear();
        m_attachedCount = 0;
        for (agr.first(); !agr.eof(); agr.next()) {
            m_names << agr.value(QStringLiteral("NAMEAGR")).toString();
            m_attached << isTrue(agr.value(QStringLiteral("ISINELM")));
            m_attachedCount += m_attached.last() ? 1 : 0;
        }
        agr.close();
        DbStatement& nast = m_dm.query(QStringLiteral("quNast"));
        nast.close();
        nast.open();
        // An empty NAST yields an empty objects name.
        m_objectsName =
            nast.isEmpty() ? QString() : nast.value(QStringLiteral("NAMEELM")).toString();
        nast.close();
        return true;
    } catch (const DbError& e) {
        m_prompter.error(WithServerText(QStringLiteral("Не удалось прочитать список справочников"),
                                        e.message()));
        return false;
    }
}

// Returns false without calling the server when the position is out of range or the flag already
// has that value. The count moves by one only after the server accepts.
bool CompositionController::setAttached(int position, bool attached) {
    if (position < 0 || position >= m_names.size() || m_attached[position] == attached)
        return false;
    try {
        RunInTransaction(m_dm.dbMain, [&] {
            DbProcedure& sp = m_dm.storedProc(QStringLiteral("spUpdSpisAgrElm"));
            sp.clearParams();
            sp.setParam(QStringLiteral("NUM_AGR"), position + 1);
            sp.setParam(QStringLiteral("ISINELM"),
                        attached ? QStringLiteral("T") : QStringLiteral("F"));
            sp.execute();
        });
    } catch (const DbError& e) {
        m_prompter.error(WithServerText(
            QStringLiteral("Ошибка при изменении состава справочников. Повторите..."),
            e.message()));
        return false;
    }
    m_attached[position] = attached;
    m_attachedCount += attached ? 1 : -1;
    m_layoutChanged = true;
    return true;
}

// The text is trimmed and cut to 50 characters. An empty result takes a default name with the
// number: 3 gives "Независимые объекты - 3".
QString CompositionController::storedName(const QString& text, int number) {
    const QString name = text.trimmed().left(50);
    return name.isEmpty() ? QStringLiteral("Независимые объекты - %1").arg(number) : name;
}

bool CompositionController::rename(int position, const QString& text) {
    if (position < 0 || position >= m_names.size())
        return false;
    // The name actually stored is what m_names keeps, so the list shows the trimmed or default
    // name.
    const QString name = storedName(text, position + 1);
    try {
        RunInTransaction(m_dm.dbMain, [&] {
            DbProcedure& sp = m_dm.storedProc(QStringLiteral("spUpdSpisAgr"));
            sp.clearParams();
            sp.setParam(QStringLiteral("NAMEAGR"), name);
            sp.setParam(QStringLiteral("NUM_AGR"), position + 1);
            sp.execute();
        });
    } catch (const DbError& e) {
        m_prompter.error(
            WithServerText(QStringLiteral("Ошибка при корректировке наименования"), e.message()));
        return false;
    }
    m_names[position] = name;
    m_layoutChanged = true;
    return true;
}

// Reloads first, so n is one past the server's current count: with 4 directories, n = 5 and the
// returned position is 4. Returns -1 on failure. The new entry gets the placeholder name " " and
// starts unattached, matching what the schema stage stored.
int CompositionController::addDirectory() {
    if (!load())
        return -1;
    const int n = int(m_names.size()) + 1;
    AggregationSchema schema(m_dm);
    if (!schema.addDirectory(n)) {
        const AggregationSchema::Failure& f = schema.failure();
        // ownerOnly can only be true at the fund stage; every other failure gets the restart
        // message with the server's text.
        if (f.step == AggregationSchema::Step::Funds && f.ownerOnly)
            m_prompter.error(QStringLiteral("Только пользователь SYSDBA\r\n"
                                            "имеет права на добавление справочников"));
        else
            m_prompter.error(WithServerText(
                QStringLiteral("Ошибка при добавлении справочника. Перезапустите ЗЕМРАК"),
                f.server));
        return -1;
    }
    m_added = true;
    m_layoutChanged = true;
    m_names << QStringLiteral(" ");
    m_attached << false;
    return n - 1;
}

// The name is cut to 50 characters, like storedName. A database error is dropped without a
// message.
void CompositionController::close(const QString& objectsName) {
    try {
        RunInTransaction(m_dm.dbMain, [&] {
            DbStatement& st = m_dm.query(QStringLiteral("quCommonMAIN"));
            st.setSql(QStringLiteral("UPDATE NAST SET NameElm = :NameE, IsElmEnabled = :ise"));
            st.clearParams();
            st.setParam(QStringLiteral("NameE"), objectsName.left(50));
            st.setParam(QStringLiteral("ise"),
                        objectsEnabled() ? QStringLiteral("T") : QStringLiteral("F"));
            st.execute();
        });
    } catch (const DbError&) {
        // Rolled back silently, as the dialog always did.
    }
}
