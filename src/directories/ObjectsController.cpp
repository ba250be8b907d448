/*
 * Drives the objects directory kept in table ELM: the list shown through the row set, with a code,
 * a name and one KODn membership column per attached aggregation directory, plus the commands that
 * change it. Each changing command first asks ChangeFlags whether another user changed the
 * directory, then works inside RunInTransaction and flags the change for others. On a DbError it
 * rolls back, tells the user and reopens the list at a fitting object. Order is by NPP: readFull
 * caches every object's NPP and code in m_full, and nppInFront finds a free NPP between
 * neighbours. The filter narrows the list query, and grid edits are written back by an applier.
 */
#include "directories/ObjectsController.h"
#include "core/RightsText.h"

#include "core/db/DbError.h"
#include "core/db/DbStatement.h"
#include "core/db/DbTransaction.h"
#include "outline/ElementRowSet.h"
#include "core/Helpers.h"
#include "core/Prompter.h"
#include "core/ServerErrors.h"
#include "core/db/TdmMSSQL.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// A grid edit refused after the user was told why.
struct EditRefused : std::runtime_error {
    // Thrown out of the grid applier only after the user has seen a message. attachGridEditing
    // installs a failure handler that does nothing, so no second message follows.
    EditRefused() : std::runtime_error("edit refused") {}
};

const QString kChanged = QStringLiteral("Справочник изменен другим пользователем. Повторите...");

} // namespace

// m_exchange is declared last, so every member it could reach through *this is already constructed
// when it receives the reference.
ObjectsController::ObjectsController(TdmMSSQL& dm, Prompter& prompter, ElementRowSet& rows,
                                     OutlineState& state)
    : m_dm(dm), m_prompter(prompter), m_rows(rows), m_state(state), m_flags(dm, prompter),
      m_exchange(dm, prompter, rows, *this) {}

QString ObjectsController::userName() const {
    return m_dm.dbMain.userName();
}

void ObjectsController::load() {
    DbStatement& agr = m_dm.query(QStringLiteral("quSpisAgr"));
    agr.close();
    agr.open();
    QList<int> attached;
    m_names.clear();
    m_count = 0;
    // Every row counts toward m_count, which sets how many AGRn columns a new object gets. Only
    // rows with ISINELM equal to "T" become attached directories with a membership column.
    for (agr.first(); !agr.eof(); agr.next()) {
        ++m_count;
        if (agr.value(QStringLiteral("ISINELM")).toString().trimmed().toUpper() ==
            QLatin1String("T")) {
            attached << agr.value(QStringLiteral("NUMAGR")).toInt();
            m_names << agr.value(QStringLiteral("NAMEAGR")).toString().trimmed();
        }
    }
    agr.close();
    m_filter.setDirectories(attached);
    // setDirectories resets every filter slot, so the chosen node names are reset with them to
    // keep column titles in step.
    m_filterNames = QStringList(attached.size(), QString());
    // The code and name come first, which is why membershipColumn adds 2 to a directory's index.
    QList<ElementRowSet::Column> columns{
        {QStringLiteral("KODFOLDER"), QStringLiteral("Код"), 80, true},
        {QStringLiteral("NAMEFOLDER"), QStringLiteral("Наименование"), 150, false}};
    for (int j = 0; j < attached.size(); ++j)
        columns.append({QStringLiteral("KOD%1").arg(attached[j]), m_names[j], 80, false});
    m_rows.setColumns(columns);
    m_rows.setFieldLength(QStringLiteral("NAMEFOLDER"), 250);
    reopenAt({});
}

QString ObjectsController::columnTitle(int j) const {
    // While a slot is filtered, the column shows the chosen node's name instead of the directory's
    // name.
    if (m_filter.isSet(j) && !m_filterNames.value(j).isEmpty())
        return m_filterNames[j];
    return m_names.value(j);
}

QString ObjectsController::listSql() const {
    // For attached {3, 7} with no filter, this yields "SELECT NPP, KODFOLDER, NAMEFOLDER, KOD3,
    // AGR3, KOD7, AGR7 FROM ELM ORDER BY NPP".
    QString sql = QStringLiteral("SELECT NPP, KODFOLDER, NAMEFOLDER");
    for (int n : m_filter.directories())
        sql += QStringLiteral(", KOD%1, AGR%1").arg(n);
    sql += QStringLiteral(" FROM ELM");
    const QString where = m_filter.whereClause();
    if (!where.isEmpty())
        sql += QStringLiteral(" ") + where;
    return sql + QStringLiteral(" ORDER BY NPP");
}

void ObjectsController::reopenAt(const QVariant& key) {
    DbStatement& q = m_rows.query();
    q.setSql(listSql());
    // Parameters are cleared before binding, so a condition dropped from the filter leaves no
    // parameter behind.
    q.clearParams();
    m_filter.bind(q);
    m_rows.open();
    // An invalid or null key leaves the cursor wherever open put it.
    if (key.isValid() && !key.isNull())
        m_rows.locate(QStringLiteral("KODFOLDER"), key);
    // A title is rewritten only when it differs, because each setColumns call replaces the whole
    // column list.
    for (int j = 0; j < m_filter.size(); ++j) {
        QList<ElementRowSet::Column> columns = m_rows.columns();
        if (membershipColumn(j) < columns.size() &&
            columns[membershipColumn(j)].title != columnTitle(j)) {
            columns[membershipColumn(j)].title = columnTitle(j);
            m_rows.setColumns(columns);
        }
    }
}

QVariant ObjectsController::currentKey() const {
    // An invalid QVariant means there is no current object, and callers test isValid for that.
    return m_rows.isEmpty() || m_rows.currentRow() < 0 ? QVariant()
                                                       : m_rows.value(QStringLiteral("KODFOLDER"));
}

bool ObjectsController::unchanged(bool tellChanged) {
    const QVariant key = currentKey();
    // The probe is left empty when there is no current object.
    std::optional<QVariant> probe;
    if (key.isValid())
        probe = key;
    const ChangeFlags::Result result =
        m_flags.CheckChangeFlag(QStringLiteral("KODFOLDER"), probe, m_rows.query(),
                                QStringLiteral("PELM"), QStringLiteral("spZeroUELM"));
    if (result == ChangeFlags::Unchanged)
        return true;
    if (result == ChangeFlags::Failed)
        return false;
    // On a change, the list is read again at the same object, so the grid shows the other user's
    // data before the command stops. A reopen error is only shown, and the result is still false.
    try {
        reopenAt(key);
    } catch (const DbError& e) {
        m_prompter.error(e.message());
    }
    if (tellChanged)
        m_prompter.info(kChanged);
    return false;
}

void ObjectsController::readFull() {
    DbStatement& st = m_dm.query(QStringLiteral("quElmFull"));
    st.close();
    st.open();
    m_full.clear();
    m_full.reserve(size_t(st.rowCount()));
    for (st.first(); !st.eof(); st.next())
        m_full.push_back({st.value(0).toDouble(), st.value(1).toDouble()});
    st.close();
}

int ObjectsController::fullIndexOf(double key) const {
    for (size_t i = 0; i < m_full.size(); ++i)
        if (m_full[i].key == key)
            return int(i);
    return -1;
}

void ObjectsController::setNpp(double key, int npp) {
    DbProcedure& sp = m_dm.storedProc(QStringLiteral("spUpdateNppElm"));
    sp.clearParams();
    sp.setParam(QStringLiteral("KOD_FOLDER"), key);
    sp.setParam(QStringLiteral("NPP_NEW"), npp);
    sp.execute();
    // Keeps the cache in step with the procedure, so later nppInFront calls in the same
    // transaction see the new NPP.
    for (Entry& e : m_full)
        if (e.key == key)
            e.npp = npp;
}

void ObjectsController::renumber() {
    DbProcedure& sp = m_dm.storedProc(QStringLiteral("spRenumElm"));
    sp.clearParams();
    sp.setParam(QStringLiteral("INTERVAL"), m_state.nppStep);
    sp.execute();
    // Renumbering can move every entry, so the whole cache is read again.
    readFull();
}

double ObjectsController::maxCode() {
    DbStatement& st = m_dm.query(QStringLiteral("quGetElmKod"));
    st.close();
    st.open();
    // An empty result counts as 0, so the first object gets code 1.
    const double max = st.isEmpty() ? 0 : st.value(0).toDouble();
    st.close();
    // Codes below 1 are no codes: a list of such objects only continues from 0.
    return std::max(max, 0.0);
}

int ObjectsController::nppInFront(int r) {
    const int step = m_state.nppStep;
    // half goes through TruncToInt, which also receives the prompter.
    auto half = [this](double x) { return TruncToInt(x / 2, m_prompter); };
    auto npp = [this](int i) { return m_full[size_t(i)].npp; };
    const double rKey = m_full[size_t(r)].key;
    double q = npp(r);
    const bool last = r == int(m_full.size()) - 1;
    if (r == 0) {
        // Below 1 there is no room in front of the first object either.
        if (q > 1)
            return half(q);
        // A lone first object at NPP 1 or below is moved to twice the step, and the step itself is
        // returned: with step 10 the object goes to 20 and the result is 10.
        if (last) {
            setNpp(rKey, 2 * step);
            return step;
        }
        // With the first NPP at 1 and the second at 11, the object moves to 1 + 5 = 6 and the
        // result is 3.
        if (npp(1) - q > 1) {
            const int moved = TruncToInt(q + half(npp(1) - q), m_prompter);
            setNpp(rKey, moved);
            return half(moved);
        }
        renumber();
        return step / 2;
    }
    // When the previous NPP is only 1 below, there is no room. The object moves up, into the gap
    // after it, or by step past the last; otherwise the whole list is renumbered.
    if (q - npp(r - 1) <= 1) {
        if (last)
            setNpp(rKey, TruncToInt(q + step, m_prompter));
        else if (npp(r + 1) - q > 1)
            setNpp(rKey, TruncToInt(q + half(npp(r + 1) - q), m_prompter));
        else
            renumber();
        // The index is looked up again by code because renumber rebuilds m_full.
        r = fullIndexOf(rKey);
        q = npp(r);
    }
    // The result is the midpoint below the object: with neighbours at 20 and 30 it is 25.
    return TruncToInt(npp(r - 1) + half(q - npp(r - 1)), m_prompter);
}

void ObjectsController::insertObject(int npp, double code, const QString& name,
                                     const QList<QVariant>& kods) {
    QString columns = QStringLiteral("INSERT INTO ELM (NPP, KodFolder, NameFolder");
    QString values = QStringLiteral("VALUES  (:NPP, :KodFolder, :NameFolder");
    // AGR1 through AGRm_count each get their own number, for attached directories and others
    // alike.
    for (int n = 1; n <= m_count; ++n) {
        columns += QStringLiteral(",AGR%1").arg(n);
        values += QStringLiteral(",:AGR%1").arg(n);
    }
    // KODn is written only for the first kods.size() attached directories. With m_count 2,
    // attached {2} and one kod, the statement ends with ",AGR1,AGR2,KOD2)".
    for (int j = 0; j < kods.size(); ++j) {
        columns += QStringLiteral(",KOD%1").arg(attached()[j]);
        values += QStringLiteral(",:KOD%1").arg(attached()[j]);
    }
    DbStatement& st = m_dm.dbMain.statement(QStringLiteral("quInsertElm"));
    st.setSql(QStringList{columns + QStringLiteral(")"), values + QStringLiteral(")")});
    st.clearParams();
    st.setParam(QStringLiteral("NPP"), npp);
    st.setParam(QStringLiteral("KodFolder"), code);
    st.setParam(QStringLiteral("NameFolder"), name);
    for (int n = 1; n <= m_count; ++n)
        st.setParam(QStringLiteral("AGR%1").arg(n), n);
    for (int j = 0; j < kods.size(); ++j)
        st.setParam(QStringLiteral("KOD%1").arg(attached()[j]), kods[j]);
    st.execute();
}

bool ObjectsController::addObject() {
    if (!unchanged(true))
        return false;
    const QVariant current = currentKey();
    double code = 1;
    try {
        RunInTransaction(m_dm.dbMain, [&] {
            readFull();
            // An empty directory starts its first object at one step.
            int npp = m_state.nppStep;
            if (!m_full.empty()) {
                // With no current object, or a current code missing from the cache, the new object
                // goes after the last.
                int at = current.isValid() ? fullIndexOf(current.toDouble()) : -1;
                if (at < 0)
                    at = int(m_full.size()) - 1;
                // After the last object it takes the last NPP plus the step. Otherwise it is
                // placed in front of the next object, so it lands just below the current one.
                if (at == int(m_full.size()) - 1)
                    npp = TruncToInt(m_full.back().npp + m_state.nppStep, m_prompter);
                else
                    npp = nppInFront(at + 1);
            }
            // The code is read inside the transaction, one above the largest: 41 gives 42, and
            // none gives 1.
            code = maxCode() + 1;
            // A new object made under a filter belongs to the filtered nodes.
            QList<QVariant> kods;
            for (int j = 0; j < m_filter.size(); ++j)
                kods << (m_filter.isSet(j) ? QVariant(m_filter.value(j)) : QVariant());
            insertObject(npp, code, QString(), kods);
            m_flags.FlagChangeForOthers(QStringLiteral("spOneUELM"));
        });
    } catch (const DbError& e) {
        RollbackQuietly(m_dm.dbMain);
        if (IsRightsError(e.message(), e.sqlCode()))
            m_prompter.error(
                RightsText::forbidden(userName(), QStringLiteral(" добавление запрещено")));
        else
            m_prompter.error(
                WithServerText(QStringLiteral("Ошибка при добавлении. Повторите..."), e.message()));
        // After a failure, the list returns to the object that was current.
        reopenAt(current);
        return false;
    }
    // The new object carries the filter's nodes, so it stays visible at the reopen.
    reopenAt(code);
    return true;
}

bool ObjectsController::deleteObject() {
    if (m_rows.isEmpty() || m_rows.currentRow() < 0 || !unchanged(true))
        return false;
    const int row = m_rows.currentRow();
    const QVariant object = currentKey();
    // The cursor goes next to the following row, or else the previous row. If the list empties,
    // there is no key.
    const QVariant returnTo = !m_rows.isLast() ? m_rows.value(row + 1, QStringLiteral("KODFOLDER"))
                              : row > 0        ? m_rows.value(row - 1, QStringLiteral("KODFOLDER"))
                                               : QVariant();
    try {
        RunInTransaction(m_dm.dbMain, [&] {
            DbProcedure& sp = m_dm.storedProc(QStringLiteral("spDeleteElm"));
            sp.clearParams();
            sp.setParam(QStringLiteral("KOD_FOLDER"), object);
            sp.execute();
            m_flags.FlagChangeForOthers(QStringLiteral("spOneUELM"));
        });
    } catch (const DbError& e) {
        RollbackQuietly(m_dm.dbMain);
        const QString upper = e.message().toUpper();
        if (IsRightsError(e.message(), e.sqlCode()))
            m_prompter.error(
                RightsText::forbidden(userName(), QStringLiteral(" удаление объекта запрещено")));
        else if (upper.contains(QLatin1String("INTEGOBJ")))
            m_prompter.error(QStringLiteral("Объект не удален: в фондах данных хранятся его "
                                            "значения"));
        else
            m_prompter.error(
                WithServerText(QStringLiteral("Ошибка при удалении. Повторите..."), e.message()));
        reopenAt(object);
        return false;
    }
    reopenAt(returnTo);
    return true;
}

bool ObjectsController::moveObject(int sourceRow, int targetRow) {
    // targetRow may be negative and then sends the object to the end. sourceRow must be an
    // existing row.
    if (sourceRow == targetRow || sourceRow < 0 || sourceRow >= m_rows.count() ||
        targetRow >= m_rows.count())
        return false;
    if (!unchanged(true))
        return false;
    const QVariant moved = m_rows.value(sourceRow, QStringLiteral("KODFOLDER"));
    const QVariant target =
        targetRow < 0 ? QVariant() : m_rows.value(targetRow, QStringLiteral("KODFOLDER"));
    try {
        RunInTransaction(m_dm.dbMain, [&] {
            readFull();
            int npp = 0;
            const int at = target.isValid() ? fullIndexOf(target.toDouble()) : -1;
            // A target missing from the cache also sends the object to the end.
            if (at < 0)
                npp = TruncToInt(m_full.back().npp + m_state.nppStep, m_prompter);
            else
                npp = nppInFront(at);
            // Only the moved object's NPP is set here, unless nppInFront shifted the target or
            // renumbered.
            setNpp(moved.toDouble(), npp);
            m_flags.FlagChangeForOthers(QStringLiteral("spOneUELM"));
        });
    } catch (const DbError& e) {
        RollbackQuietly(m_dm.dbMain);
        if (IsRightsError(e.message(), e.sqlCode()))
            m_prompter.error(RightsText::forbidden(
                userName(), QStringLiteral(" изменение справочника запрещено")));
        else
            m_prompter.error(WithServerText(
                QStringLiteral("Ошибка при переносе объекта. Повторите..."), e.message()));
        reopenAt(moved);
        return false;
    }
    reopenAt(moved);
    return true;
}

// Probes update rights with an UPDATE that sets KODFOLDER to its own value. Any DbError is
// reported as a rights refusal, whatever its cause.
bool ObjectsController::mayChangeMemberships() {
    const QVariant key = currentKey();
    if (!key.isValid())
        return false;
    try {
        RunInTransaction(m_dm.dbMain, [&] {
            DbStatement& st = m_dm.query(QStringLiteral("quCommonMAIN"));
            const QString code = CodeText(key.toDouble());
            st.setSql(QStringLiteral("UPDATE ELM SET KODFOLDER = ") + code +
                      QStringLiteral(" WHERE KODFOLDER = ") + code);
            st.clearParams();
            st.execute();
        });
    } catch (const DbError&) {
        RollbackQuietly(m_dm.dbMain);
        m_prompter.error(RightsText::forbidden(
            userName(), QStringLiteral(" корректировка справочника запрещена")));
        return false;
    }
    return true;
}

QList<AgrNode> ObjectsController::nodesOf(int j, const QString& emptyText) {
    QList<AgrNode> nodes;
    try {
        nodes = ReadAgrNodes(m_dm, attached().value(j));
    } catch (const DbError& e) {
        m_prompter.error(e.message());
        return {};
    }
    // A read error and an empty directory both return an empty list. Only the empty directory
    // shows emptyText.
    if (nodes.isEmpty())
        m_prompter.info(emptyText);
    return nodes;
}

bool ObjectsController::setMembership(int j, double node) {
    const QVariant object = currentKey();
    if (!object.isValid() || j < 0 || j >= attached().size())
        return false;
    const int n = attached()[j];
    bool ok = true;
    try {
        RunInTransaction(m_dm.dbMain, [&] {
            DbStatement& st = m_dm.query(QStringLiteral("quCommonMAIN"));
            // Writes both KODn and AGRn = n for the current object.
            st.setSql(QStringList{QStringLiteral("UPDATE ELM"),
                                  QStringLiteral("SET KOD%1 = :KOD, AGR%1 = :NumAgr").arg(n),
                                  QStringLiteral("WHERE KODFOLDER = :KODFOLDER")});
            st.clearParams();
            st.setParam(QStringLiteral("KOD"), node);
            st.setParam(QStringLiteral("NumAgr"), n);
            st.setParam(QStringLiteral("KODFOLDER"), object);
            st.execute();
        });
    } catch (const DbError& e) {
        RollbackQuietly(m_dm.dbMain);
        ok = false;
        m_prompter.error(WithServerText(
            QStringLiteral("Ошибка при корректировке справочника. Повторите..."), e.message()));
    }
    // The list is reopened at the object whether or not the update succeeded.
    reopenAt(object);
    return ok;
}

bool ObjectsController::applyFilter(int j, double node, const QString& nodeName) {
    if (j < 0 || j >= m_filter.size())
        return false;
    const QVariant current = currentKey();
    // The slot is set before the reopen, so it stays set even if reopening throws. Passing kNone
    // clears both the slot and its title name.
    m_filter.set(j, node);
    m_filterNames[j] = node == ObjectFilter::kNone ? QString() : nodeName;
    try {
        reopenAt(current);
    } catch (const DbError& e) {
        m_prompter.error(e.message());
        return false;
    }
    return true;
}

void ObjectsController::removeFilter() {
    const QVariant current = currentKey();
    // The current object is kept so the cursor can return to it in the widened list.
    m_filter.clear();
    for (QString& name : m_filterNames)
        name.clear();
    try {
        reopenAt(current);
    } catch (const DbError& e) {
        m_prompter.error(e.message());
    }
}

QString ObjectsController::nodeName(int j, const QVariant& code) {
    // A null or empty code gives no hint and no query runs. A read error also yields an empty
    // string.
    if (j < 0 || j >= attached().size() || code.isNull() || code.toString().isEmpty())
        return {};
    try {
        DbStatement& st = m_dm.dbMain.statement(QStringLiteral("quAgrHint"));
        st.setSql(
            QStringList{QStringLiteral("SELECT NAMEFOLDER FROM AGR"),
                        QStringLiteral("WHERE KodFolder = :KOD_FOLDER AND NumAgr = :NUM_AGR")});
        st.clearParams();
        st.setParam(QStringLiteral("KOD_FOLDER"), code.toDouble());
        st.setParam(QStringLiteral("NUM_AGR"), attached()[j]);
        st.open();
        const QString name = st.rowCount() == 1 ? st.value(0).toString().trimmed() : QString();
        st.close();
        return name;
    } catch (const DbError&) {
        return {};
    }
}

void ObjectsController::attachGridEditing() {
    // Builds a single UPDATE from all the fields changed in the posted row, with placeholders
    // numbered by position.
    m_rows.setApplier([this](const ElementRowSet& set, const ElementRowSet::Row& stored,
                             const ElementRowSet::Row& edited, const QStringList& changed) {
        QStringList assignments;
        QList<QVariant> values;
        for (const QString& field : changed) {
            const QVariant typed = edited[set.fieldIndex(field)];
            if (field.compare(QLatin1String("NAMEFOLDER"), Qt::CaseInsensitive) == 0) {
                assignments << QStringLiteral("NAMEFOLDER = :V%1").arg(values.size());
                // The name is cut to 250 characters, the field length set in load.
                values << typed.toString().left(250);
                continue;
            }
            // Any other changed field is taken as a membership column KODn, and mid(3) reads n
            // from it: KOD12 gives 12.
            const int n = field.mid(3).toInt();
            QVariant code;
            const QString text = typed.toString().trimmed();
            // Empty text writes a null membership.
            if (!text.isEmpty()) {
                bool ok = false;
                // A comma counts as the decimal separator, so "3,5" becomes 3.5 under the C
                // locale.
                const double value = QLocale::c().toDouble(QString(text).replace(',', '.'), &ok);
                if (!ok || !std::isfinite(value) || value <= 0) {
                    m_prompter.error(QStringLiteral("Код объекта должен быть числом больше нуля"));
                    throw EditRefused();
                }
                code = value;
            }
            // AGRn gets the directory number as a literal. A changed name followed by KOD7 gives
            // "NAMEFOLDER = :V0, KOD7 = :V1, AGR7 = 7".
            assignments << QStringLiteral("KOD%1 = :V%2, AGR%1 = %1").arg(n).arg(values.size());
            values << code;
        }
        DbStatement& st = m_dm.dbMain.statement(QStringLiteral("apply_ELM"));
        st.setSql(QStringLiteral("UPDATE ELM SET %1 WHERE KODFOLDER = :OLD_KEY")
                      .arg(assignments.join(QStringLiteral(", "))));
        st.clearParams();
        for (int i = 0; i < values.size(); ++i)
            st.setParam(QStringLiteral("V%1").arg(i), values[i]);
        // The row is found by its code as stored before the edit.
        st.setParam(QStringLiteral("OLD_KEY"), stored[set.fieldIndex(QStringLiteral("KODFOLDER"))]);
        try {
            RunInTransaction(m_dm.dbMain, [&] { st.execute(); });
        } catch (const DbError& e) {
            // INTEGELM_n in the message carries directory number n, and indexOf maps it to the
            // attached position for its name. When n is not attached, indexOf returns -1 and the
            // name comes out empty.
            static const QRegularExpression integ(QStringLiteral("INTEGELM_(\\d+)"));
            const auto match = integ.match(e.message());
            if (IsRightsError(e.message(), e.sqlCode())) {
                m_prompter.error(RightsText::forbidden(
                    userName(), QStringLiteral(" корректировка справочника запрещена")));
            } else if (match.hasMatch()) {
                const int j = attached().indexOf(match.captured(1).toInt());
                m_prompter.error(QStringLiteral("В справочнике \"%1\" нет такого объекта")
                                     .arg(m_names.value(j)));
            } else {
                m_prompter.error(WithServerText(
                    QStringLiteral("Ошибка при корректировке справочника"), e.message()));
            }
            throw EditRefused();
        }
    });
    // Each refusal thrown above has already been shown, so the handler adds nothing.
    m_rows.setFailureHandler([](const std::exception&) {});
}

bool ObjectsController::followFilterAfterEdit() {
    if (!m_filter.isActive() || m_rows.isEmpty() || m_rows.currentRow() < 0)
        return false;
    // Only the first slot that rejects the object matters, since a single reopen drops the object
    // from the list.
    for (int j = 0; j < m_filter.size(); ++j) {
        if (m_filter.accepts(j, m_rows.value(QStringLiteral("KOD%1").arg(attached()[j]))))
            continue;
        const int row = m_rows.currentRow();
        // The cursor target follows the same rule as in deleteObject: next row, else previous row,
        // else none.
        const QVariant next = !m_rows.isLast() ? m_rows.value(row + 1, QStringLiteral("KODFOLDER"))
                              : row > 0        ? m_rows.value(row - 1, QStringLiteral("KODFOLDER"))
                                               : QVariant();
        reopenAt(next);
        return true;
    }
    return false;
}
