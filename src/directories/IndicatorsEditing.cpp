// Edits typed in the indicator grid: the checks of a typed code and the messages
// of a refused edit.
#include "directories/IndicatorsController.h"
#include "core/RightsText.h"

#include "core/db/DbError.h"
#include "core/db/DbStatement.h"
#include "core/db/DbTransaction.h"
#include "outline/ElementOperations.h"
#include "outline/ElementRowSet.h"
#include "core/Prompter.h"
#include "core/ServerErrors.h"
#include "core/db/TdmMSSQL.h"

void IndicatorsController::attachGridEditing() {
    // The flag is shared so the failure handler knows whether the apply that failed had changed
    // the code.
    auto codeEdited = std::make_shared<bool>(false);
    m_rows.setApplier([this, codeEdited](const ElementRowSet& set, const ElementRowSet::Row& stored,
                                         const ElementRowSet::Row& edited,
                                         const QStringList& changed) {
        const int keyColumn = set.fieldIndex(QStringLiteral("KODELMT"));
        // The stored code is the key the UPDATE searches for, even when the code itself is being
        // changed.
        const int oldCode = stored[keyColumn].toInt();
        *codeEdited = changed.contains(QStringLiteral("KODELMT"), Qt::CaseInsensitive);
        ElementRowSet::Row row = edited;
        if (*codeEdited) {
            bool ok = false;
            // Example: " 12 " gives 12, "0" gets the zero message, and "-3" or "abc" get the
            // positive-integer message.
            const qlonglong code = edited[keyColumn].toString().trimmed().toLongLong(&ok);
            if (ok && code == 0) {
                m_prompter.error(QStringLiteral("Код показателя не может быть равен 0"));
                throw IndicatorEditRefused();
            }
            if (!ok || code < 0) {
                m_prompter.error(QStringLiteral("Код показателя должен быть целым положительным "
                                                "числом"));
                throw IndicatorEditRefused();
            }
            // New indicators take codes above the largest one: a code near the end of the
            // generator would leave none for them.
            if (code > kMaxCode) {
                m_prompter.error(
                    QStringLiteral("Код показателя не может быть больше %1").arg(kMaxCode));
                throw IndicatorEditRefused();
            }
            // The row carries the parsed int, not the typed text, so the UPDATE binds a number.
            row[keyColumn] = int(code);
            // Re-entering the same code skips both the duplicate check and the fund check.
            if (code != oldCode) {
                DbStatement& dup = m_dm.dbMain.statement(QStringLiteral("quDupPOK"));
                dup.setSql(QStringLiteral("SELECT KODELMT FROM POK WHERE KODELMT=:P_KOD"));
                dup.setParam(QStringLiteral("P_KOD"), int(code));
                dup.open();
                const bool taken = !dup.isEmpty();
                dup.close();
                if (taken) {
                    m_prompter.error(QStringLiteral("Показатель с кодом = ") +
                                     QString::number(code) +
                                     QStringLiteral(" уже есть в базе данных!"));
                    throw IndicatorEditRefused();
                }
                // Fund rows keep the code they were stored under: a new code would
                // orphan them.
                if (codeUsedByFunds(oldCode)) {
                    m_prompter.error(QStringLiteral("Показатель с кодом = ") +
                                     QString::number(oldCode) +
                                     QStringLiteral(" используется в фондах данных. Изменить его "
                                                    "код нельзя"));
                    throw IndicatorEditRefused();
                }
            }
        }
        QStringList assignments;
        // Example: changed = {NAMEFOLDER, KODELMT} gives "NAMEFOLDER = :V0, KODELMT = :V1".
        for (int i = 0; i < changed.size(); ++i)
            assignments << QStringLiteral("%1 = :V%2").arg(changed[i]).arg(i);
        DbStatement& st = m_dm.dbMain.statement(QStringLiteral("apply_POK"));
        // Only our own field names reach the text; values are bound.
        st.setSql(QStringLiteral("UPDATE POK SET %1 WHERE KODELMT = :OLD_KEY")
                      .arg(assignments.join(QStringLiteral(", "))));
        st.clearParams();
        for (int i = 0; i < changed.size(); ++i)
            st.setParam(QStringLiteral("V%1").arg(i), row[set.fieldIndex(changed[i])]);
        st.setParam(QStringLiteral("OLD_KEY"), oldCode);
        // The update is committed in its own transaction before the generator is touched.
        RunInTransaction(m_dm.dbMain, [&] { st.execute(); });
        if (!*codeEdited)
            return;
        const int code = row[keyColumn].toInt();
        try {
            RunInTransaction(m_dm.dbMain, [&] {
                // maxCode now includes the new code, so code >= maxCode means the typed code is
                // the largest. The generator is then moved up to it so new indicators do not
                // collide with it.
                if (code >= maxCode())
                    setGenerator(code);
            });
        } catch (const DbError& e) {
            m_prompter.error(QStringLiteral("Ошибка при сохранении показателя: \r\r") + e.message(),
                             QStringLiteral("Ошибка"));
        }
    });
    m_rows.setFailureHandler([this, codeEdited](const std::exception& error) {
        // Rolls back whatever transaction the failed apply left open.
        RollbackQuietly(m_dm.dbMain);
        // Refused edits were explained when they were thrown, so nothing more is shown.
        if (dynamic_cast<const IndicatorEditRefused*>(&error))
            return;
        const auto* db = dynamic_cast<const DbError*>(&error);
        const QString server = db ? db->message() : QString::fromUtf8(error.what());
        // Rights errors are shown as information, and the wording depends on whether a code change
        // was attempted.
        if (db && IsRightsError(db->message(), db->sqlCode()))
            m_prompter.info(RightsText::forbidden(
                userName(), *codeEdited ? QStringLiteral(" корректировка справочника запрещена")
                                        : QStringLiteral(" корректировка запрещена")));
        else if (*codeEdited && IsPrimaryKeyViolation(server))
            m_prompter.error(QStringLiteral("Показатель с таким кодом уже есть в справочнике"));
        else
            m_prompter.error(
                WithServerText(QStringLiteral("Ошибка при сохранении показателя"), server));
    });
}
