/*
 * Edits the nodes of one aggregation directory, numbered by m_numAgr, in the main database through
 * the outline engine. Deleting a node needs the user's confirmation, and Descriptor supplies the
 * SQL run first so that memberships and fund rows of the node go with it. changeCode checks the
 * typed code, re-keys the rows in one transaction, then stores the new key in the engine's key
 * array and reselects the node. Server errors roll back and are shown through the prompter;
 * maxCode reads the largest code in use.
 */
#include "directories/AggregationController.h"
#include "core/RightsText.h"

#include "core/db/DbError.h"
#include "core/db/DbStatement.h"
#include "core/db/DbTransaction.h"
#include "core/Helpers.h"
#include "core/Prompter.h"
#include "core/ServerErrors.h"
#include "core/db/TdmMSSQL.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

AggregationController::AggregationController(TdmMSSQL& dm, Prompter& prompter,
                                             OutlineEngine<double>& engine, int numAgr)
    : m_dm(dm), m_prompter(prompter), m_engine(engine), m_numAgr(numAgr),
      m_exchange(prompter, QStringLiteral("Наименование объекта"), NodesFile()) {}

OutlineDescriptor AggregationController::Descriptor(int numAgr, const QString& userName) {
    OutlineDescriptor d = OutlineDescriptor::Aggregation(numAgr, userName);
    // The column is named by the directory number: directory 3 uses KOD3.
    const QString kod = QStringLiteral("KOD%1").arg(numAgr);
    // A fund row holds 0 for every directory it is not aggregated over: a node whose
    // code is 0 must never take those rows along.
    d.deleteFirst = {
        QStringLiteral("UPDATE ELM SET %1 = Null WHERE %1 = :p_KodFolder").arg(kod),
        QStringLiteral("DELETE FROM FD_OPERAGR WHERE %1 = :p_KodFolder AND %1 <> 0").arg(kod),
        QStringLiteral("DELETE FROM FD_DOLGAGR WHERE %1 = :p_KodFolder AND %1 <> 0").arg(kod)};
    d.spOneOnDelete = {QStringLiteral("spOneUELM")};
    return d;
}

QString AggregationController::userName() const {
    return m_dm.dbMain.userName();
}

bool AggregationController::deleteNode() {
    if (!m_engine.tree().current() || !m_engine.BeginCommand())
        return false;
    // The default answer is No, so declining or dismissing keeps the node.
    if (!m_prompter.confirm(QStringLiteral("Вы действительно хотите удалить объект ?"), Answer::No))
        return false;
    return m_engine.DeleteOutlineSubtree();
}

QString AggregationController::codeText() const {
    const OutlineNode* node = m_engine.tree().current();
    return node ? CodeText(m_engine.keyOf(node)) : QString();
}

AggregationController::CodeEdit AggregationController::changeCode(const QString& typed) {
    OutlineNode* node = m_engine.tree().current();
    if (!node)
        return CodeEdit::Unchanged;
    const double old = m_engine.keyOf(node);
    // The comparison with the displayed code happens before BeginCommand, so an unedited code
    // starts no command.
    if (typed.trimmed() == CodeText(old))
        return CodeEdit::Unchanged;
    if (!m_engine.BeginCommand())
        return CodeEdit::Reloaded;
    bool ok = false;
    QString text = typed.trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    // A comma is taken as the decimal point and the text is parsed in the C locale, so "12,5"
    // gives 12.5.
    const double code = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(code)) {
        m_prompter.error(QStringLiteral("Код объекта должен быть числовым"));
        return CodeEdit::Invalid;
    }
    if (code <= 0) {
        m_prompter.error(QStringLiteral("Код объекта должен быть больше нуля"));
        return CodeEdit::Invalid;
    }
    // This catches text that differs from the displayed code yet parses to the same number.
    if (code == old)
        return CodeEdit::Unchanged;
    try {
        RunInTransaction(m_dm.dbMain, [&] {
            if (old == 0) {
                // The procedure would re-key every fund row holding 0, which belongs to
                // other directories; a node of code 0 has no rows of its own there.
                DbStatement& st = m_dm.query(QStringLiteral("quCommonMAIN"));
                st.setSql(QStringLiteral("UPDATE AGR SET KODFOLDER = :NEW_KOD "
                                         "WHERE KODFOLDER = 0 AND NUMAGR = :NUM_AGR"));
                st.clearParams();
                st.setParam(QStringLiteral("NEW_KOD"), code);
                st.setParam(QStringLiteral("NUM_AGR"), m_numAgr);
                st.execute();
            } else {
                DbProcedure& sp = m_dm.storedProc(QStringLiteral("spUpdateKodAgr"));
                sp.clearParams();
                sp.setParam(QStringLiteral("KOD_FOLDER"), old);
                sp.setParam(QStringLiteral("NUM_AGR"), m_numAgr);
                sp.setParam(QStringLiteral("KOD_FOLDER_NEW"), code);
                sp.execute();
            }
            // The reference from ELM carries memberships along; objects of a
            // database made without it are carried here, in the same transaction.
            DbStatement& st = m_dm.query(QStringLiteral("quCommonMAIN"));
            // Runs in both branches, after the AGR rows are re-keyed, inside the same transaction.
            st.setSql(QStringLiteral("UPDATE ELM SET KOD%1 = :NEW_KOD WHERE KOD%1 = :OLD_KOD")
                          .arg(m_numAgr));
            st.clearParams();
            st.setParam(QStringLiteral("NEW_KOD"), code);
            st.setParam(QStringLiteral("OLD_KOD"), old);
            st.execute();
            m_engine.flags().FlagChangeForOthers(QStringLiteral("spOneUAGR"));
        });
    } catch (const DbError& e) {
        // After a rollback, rights errors, duplicate keys (a primary key violation or any message
        // mentioning UNIQUE) and other server errors each get their own message.
        RollbackQuietly(m_dm.dbMain);
        if (IsRightsError(e.message(), e.sqlCode()))
            m_prompter.error(RightsText::forbidden(
                userName(), QStringLiteral(" корректировка кода объекта запрещена")));
        else if (IsPrimaryKeyViolation(e.message()) ||
                 e.message().toUpper().contains(QLatin1String("UNIQUE")))
            m_prompter.error(QStringLiteral("Код %1 уже есть в справочнике").arg(CodeText(code)));
        else
            m_prompter.error(WithServerText(
                QStringLiteral("Ошибка при корректировке кода объекта. Повторите..."),
                e.message()));
        return CodeEdit::Restored;
    }
    // The cached key at the node's position changes only after the transaction succeeded, so a
    // failure leaves the tree showing the old code.
    m_engine.closeDataset();
    m_engine.arrays().keys[size_t(m_engine.tree().position(node))] = code;
    m_engine.selectNode(node);
    return CodeEdit::Stored;
}

double AggregationController::maxCode() {
    // The statement is closed before its parameters change and again after the value is read.
    DbStatement& st = m_dm.query(QStringLiteral("quGetAgrKod"));
    st.close();
    st.clearParams();
    st.setParam(QStringLiteral("NUM_AGR"), m_numAgr);
    st.open();
    // An empty result counts as no code, that is 0.
    const double max = st.isEmpty() ? 0 : st.value(0).toDouble();
    st.close();
    // Codes below 1 are no codes: a directory of such nodes only continues from 0.
    return std::max(max, 0.0);
}
