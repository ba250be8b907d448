/*
 * Carries out the indicators directory's commands on two levels. In Rubrics mode the outline
 * engine edits the rubric tree; openRubric opens one leaf's indicators through the element
 * operations and switches to Indicators mode, and enterTree switches back. Indicator commands
 * check for other users' changes first, then act through the element row set. Copy stores only the
 * code and NPP of the current row, and paste reads them back from POK. Both the deletes and the
 * editing code ask the data-fund tables whether they still use an indicator.
 */
#include "directories/IndicatorsController.h"
#include "core/RightsText.h"

#include "core/Prompter.h"
#include "core/ServerErrors.h"
#include "core/db/DbError.h"
#include "core/db/DbStatement.h"
#include "core/db/DbTransaction.h"
#include "core/db/TdmMSSQL.h"
#include "outline/ElementOperations.h"
#include "outline/ElementRowSet.h"

namespace {

// The key column of the indicator rows, used to find a row again by its code.
const QString kKodElmt = QStringLiteral("KODELMT");

} // namespace

IndicatorsController::IndicatorsController(TdmMSSQL& dm, Prompter& prompter,
                                           OutlineEngine<int>& engine, ElementOperations& elements)
    : m_dm(dm), m_prompter(prompter), m_engine(engine), m_elements(elements),
      m_rows(elements.rows()), m_exchange(dm, prompter, engine, *this) {}

ElementDescriptor IndicatorsController::Descriptor(const QString& userName) {
    ElementDescriptor d = ElementDescriptor::Indicators();
    // Only the Add failure gets user-specific text: the rights message names the user, and the
    // second text covers any other failure.
    d.messages[ElementOp::Add] = {
        RightsText::forbidden(userName, QStringLiteral(" добавление запрещено")),
        QStringLiteral("Ошибка при добавлении. Повторите...")};
    return d;
}

QString IndicatorsController::userName() const {
    return m_dm.dbMain.userName();
}

QString IndicatorsController::caption() const {
    if (m_mode == Mode::Rubrics)
        return rubricsCaption();
    return QStringLiteral("Показатели раздела \"") + m_rubricName + QLatin1Char('"');
}

bool IndicatorsController::openRubric() {
    // A null node means there is no leaf to open; the mode then stays unchanged.
    OutlineNode* node = m_engine.leafToOpen();
    if (!node)
        return false;
    try {
        // The folder is opened before any state changes, so a read error leaves the controller in
        // Rubrics mode with its old rubric.
        m_elements.openFolder(m_engine.keyOf(node));
    } catch (const DbError& e) {
        m_prompter.error(
            WithServerText(QStringLiteral("Ошибка при чтении показателей"), e.message()));
        return false;
    }
    m_rubric = m_engine.keyOf(node);
    m_rubricName = node->text();
    m_mode = Mode::Indicators;
    return true;
}

void IndicatorsController::enterTree() {
    // Cancelling first drops a half-typed edit instead of posting it while the rows are closed.
    m_rows.cancel();
    m_rows.close();
    m_mode = Mode::Rubrics;
}

bool IndicatorsController::addRubric() {
    // AddOutlineNode runs only when BeginCommand succeeds.
    return m_engine.BeginCommand() && m_engine.AddOutlineNode();
}

bool IndicatorsController::deleteRubric() {
    DbStatement& inUse = m_dm.dbMain.statement(QStringLiteral("quInUseRUB"));
    inUse.setSql(QStringLiteral("SELECT ISINUSE FROM RUB WHERE KodFolder = :KOD_FOLDER"));
    // Returns true to block the delete, after naming the first indicator of the rubric whose
    // values the data funds hold.
    const auto inFunds = [this](OutlineNode* n) {
        const auto name = fundHolder(QStringLiteral("P.KODFOLDER = :K"), m_engine.keyOf(n));
        if (name)
            m_prompter.error(rubricInFundsMessage(*name));
        return name.has_value();
    };
    if (!m_engine.nodeFreeToDelete(inUse, QStringLiteral("С разделом работают другие пользователи"),
                                   inFunds))
        return false;
    // The default answer is No, so a quick Enter keeps the rubric.
    if (!m_prompter.confirm(
            QStringLiteral("Вы действительно хотите удалить раздел и все его показатели ?"),
            Answer::No))
        return false;
    return m_engine.DeleteOutlineSubtree();
}

bool IndicatorsController::indicatorsUnchanged(const QString& changedText) {
    return m_elements.unchangedOrTell(changedText, changedText);
}

bool IndicatorsController::moveIndicator(int sourceRow, int targetRow) {
    // A drop on the same row returns false without querying the database.
    if (sourceRow == targetRow || !indicatorsUnchanged(QStringLiteral(
                                      "Справочник изменен другим пользователем. Повторите...")))
        return false;
    return m_elements.MoveElementByDrag(sourceRow, targetRow);
}

bool IndicatorsController::addIndicator() {
    if (!m_rows.isOpen())
        return false;
    // The second line is indented by 22 spaces.
    if (!indicatorsUnchanged(QStringLiteral("Справочник изменен другим пользователем\r\n") +
                             QString(22, QLatin1Char(' ')) + QStringLiteral("Повторите...")))
        return false;
    if (!m_elements.AddElement()) {
        // If the rubric was deleted by someone else, the indicators can no longer be shown, so the
        // window returns to a rebuilt tree.
        if (m_elements.folderDeleted()) {
            enterTree();
            m_engine.BuildOutline();
        }
        return false;
    }
    // A new indicator is found by its code until the user types another one.
    const QVariant code = m_elements.lastAddedKey();
    if (m_rows.locate(kKodElmt, code)) {
        m_rows.edit(QStringLiteral("KODALT"), code.toString());
        try {
            m_rows.post();
        } catch (const IndicatorEditRefused&) {
            m_rows.cancel();
        } catch (const std::exception& e) {
            m_rows.cancel();
            m_prompter.error(WithServerText(QStringLiteral("Ошибка при сохранении показателя"),
                                            ExceptionMessage(e)));
        }
    }
    // The indicator exists even if its alternative code could not be saved, so the add still
    // counts as done.
    return true;
}

bool IndicatorsController::deleteIndicator() {
    if (m_rows.isEmpty() || m_rows.currentRow() < 0)
        return false;
    if (!m_prompter.confirm(QStringLiteral("Вы действительно хотите удалить показатель ?"),
                            Answer::No))
        return false;
    // Code and NPP are read before the row set can change, so the held copy can be compared
    // afterwards.
    const QVariant code = m_rows.value(kKodElmt);
    const int npp = m_rows.value(QStringLiteral("NPP")).toInt();
    if (!m_elements.unchangedOrTell(
            QStringLiteral("Показатель удален другим пользователем. Повторите..."), {}))
        return false;
    // Values in the aggregated funds have no reference to keep them: asked here for all.
    try {
        // For example, code 5 is refused while any fund row has KODPOK, KODPOK1 or KODPOK2 equal
        // to 5.
        if (codeUsedByFunds(code.toInt())) {
            m_prompter.error(inFundsMessage());
            return false;
        }
    } catch (const DbError& e) {
        m_prompter.error(
            WithServerText(QStringLiteral("Ошибка при удалении. Повторите..."), e.message()));
        return false;
    }
    if (!m_elements.DeleteElement())
        return false;
    // A held indicator that no longer exists is dropped, so holding() turns false and paste is
    // disabled.
    if (code.toInt() == m_heldCode && npp == m_heldNpp)
        m_heldCode = m_heldNpp = 0;
    return true;
}

bool IndicatorsController::copyIndicator() {
    if (m_mode != Mode::Indicators || m_rows.isEmpty() || m_rows.currentRow() < 0)
        return false;
    m_heldCode = m_rows.value(kKodElmt).toInt();
    m_heldNpp = m_rows.value(QStringLiteral("NPP")).toInt();
    return true;
}

void IndicatorsController::reopenAt(const QVariant& key) {
    try {
        // Reopens the rows on the remembered code, or on the first row when that code is gone or
        // there was none; a read error leaves the rows closed.
        m_rows.open();
        if (!key.isValid() || !m_rows.locate(kKodElmt, key))
            m_rows.first();
    } catch (const DbError&) {
        m_rows.close();
    }
}

bool IndicatorsController::pasteIndicator() {
    if (!holding() || !m_rows.isOpen())
        return false;
    if (!indicatorsUnchanged(
            QStringLiteral("Справочник изменен другим пользователем. Повторите...")))
        return false;
    // An empty grid has no current code, so reopenAt falls back to the first row.
    const QVariant current = m_rows.isEmpty() ? QVariant() : m_rows.value(kKodElmt);
    try {
        DbStatement& held = m_dm.dbMain.statement(QStringLiteral("quHeldPOK"));
        // The held code is an int, so formatting it as a number adds only digits to the text.
        held.setSql(QStringLiteral("SELECT NAMEFOLDER,KODALT,EIZ FROM POK WHERE KodElmt = ") +
                    QString::number(m_heldCode));
        held.open();
        // The source indicator may have been deleted since it was copied; the held code is kept.
        if (held.isEmpty()) {
            held.close();
            m_prompter.error(QStringLiteral("Копируемый показатель удален"));
            return false;
        }
        const QVariant name = held.value(0), alt = held.value(1), eiz = held.value(2);
        held.close();
        RunInTransaction(m_dm.dbMain, [&] {
            // The NPP is taken inside the transaction so it follows the current row as the
            // database holds it then.
            const int npp = m_elements.NppAfterCurrent();
            DbProcedure& p = m_dm.storedProc(QStringLiteral("spInsertPOK"));
            p.clearParams();
            p.setParam(QStringLiteral("NPP"), npp);
            p.setParam(QStringLiteral("KODFOLDER"), m_rubric);
            // Null fields are sent as empty strings.
            p.setParam(QStringLiteral("NAMEFOLDER"), name.isNull() ? QStringLiteral("") : name);
            p.setParam(QStringLiteral("KODALT"), alt.isNull() ? QStringLiteral("") : alt);
            p.setParam(QStringLiteral("EIZ"), eiz.isNull() ? QStringLiteral("") : eiz);
            p.execute();
            // Other users are flagged inside the same transaction, so the flag is stored only if
            // the insert is.
            m_elements.flags().FlagChangeForOthers(QStringLiteral("spOneUPOK"));
        });
    } catch (const DbError& e) {
        RollbackQuietly(m_dm.dbMain);
        m_prompter.error(
            IsRightsError(e.message(), e.sqlCode())
                ? RightsText::forbidden(userName(),
                                        QStringLiteral(" копирование показателя запрещено"))
                : WithServerText(QStringLiteral("Ошибка при копировании. Повторите..."),
                                 e.message()));
        // The rows are reopened on failure too, because the transaction may have left them stale.
        reopenAt(current);
        return false;
    }
    reopenAt(current);
    return true;
}

int IndicatorsController::maxCode() {
    DbStatement& st = m_dm.dbMain.statement(QStringLiteral("quMaxPOK"));
    st.setSql(QStringLiteral("SELECT MAX(KODELMT) FROM POK"));
    st.open();
    // MAX over an empty table gives a null value, and a null toInt() is 0, so an empty POK yields
    // 0.
    const int value = st.isEmpty() ? 0 : st.value(0).toInt();
    st.close();
    return value;
}

void IndicatorsController::setGenerator(int value) {
    DbStatement& st = m_dm.dbMain.statement(QStringLiteral("quSetGenPOK"));
    // The value is an int, so only digits are appended to the statement.
    st.setSql(QStringLiteral("SET GENERATOR GET_KOD_POK TO ") + QString::number(value));
    st.execute();
}

bool IndicatorsController::codeUsedByFunds(int code) {
    return fundHolder(QStringLiteral("P.KODELMT = :K"), code).has_value();
}

std::optional<QString> IndicatorsController::fundHolder(const QString& condition,
                                                        const QVariant& key) {
    // Rows without an attribute hold 0 there, so a code 0 is looked for as the indicator
    // only. Only our own table names and conditions reach the text.
    QStringList uses;
    // Example for code 5: a fund row matches if KODPOK is 5, or KODPOK1 or KODPOK2 is 5. For code
    // 0 only KODPOK = 0 counts.
    for (const char* table : {"FD_OPERELM", "FD_DOLGELM", "FD_OPERAGR", "FD_DOLGAGR"})
        uses << QStringLiteral("EXISTS (SELECT 1 FROM %1 F WHERE F.KODPOK = P.KODELMT OR "
                               "(P.KODELMT <> 0 AND (F.KODPOK1 = P.KODELMT OR "
                               "F.KODPOK2 = P.KODELMT)))")
                    .arg(QLatin1String(table));
    DbStatement& st = m_dm.dbMain.statement(QStringLiteral("quFundUsePOK"));
    // FIRST 1 with ORDER BY NPP returns the indicator that comes earliest in the rubric's order.
    st.setSql(QStringLiteral("SELECT FIRST 1 P.NAMEFOLDER FROM POK P WHERE %1 AND (%2) "
                             "ORDER BY P.NPP")
                  .arg(condition, uses.join(QStringLiteral(" OR "))));
    st.clearParams();
    st.setParam(QStringLiteral("K"), key);
    st.open();
    const std::optional<QString> name =
        st.isEmpty() ? std::nullopt : std::optional<QString>(st.value(0).toString().trimmed());
    st.close();
    return name;
}
