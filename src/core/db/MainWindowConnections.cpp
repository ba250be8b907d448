/*
 * Runs the collections window's start-up against the data module in a loop: optional preparation,
 * registering the instance when it has no key yet, a trial read of SBR on the fact database, then
 * the tree or one read of quSBR. A failure asks whether to choose another database and, if the
 * user agrees, repeats every step. Refusing clears the continue flag.
 */
#include "core/db/MainWindowConnections.h"

#include "core/AppContext.h"
#include "core/db/DbError.h"
#include "core/Prompter.h"
#include "core/db/TdmMSSQL.h"

bool MainWindowConnections::connectAtCreation(const std::function<void()>& prepare,
                                              const std::function<void()>& buildTree) {
    // Until everything is read the window would show an unloaded catalogue that
    // still takes commands, so after each new login the steps run again.
    for (;;) {
        // Stays true until the SBR check passes: a failure before then offers the fact database,
        // any later one the table materials.
        bool inFactSteps = true;
        try {
            if (prepare)
                prepare();
            // Skipped when a key already exists, so a repeated pass does not register the instance
            // again.
            if (!m_dm.instanceKey())
                m_dm.registerInstance();
            DbStatement& check = m_dm.query(QStringLiteral("quElm"));
            check.clearSql();
            check.appendSql(QStringLiteral("Select * from SBR"));
            // Opened and closed at once: it only proves that the fact database answers.
            check.open();
            check.close();
            inFactSteps = false;
            if (buildTree) {
                buildTree();
            } else {
                DbStatement& sbr = m_dm.query(QStringLiteral("quSBR"));
                sbr.open();
                sbr.close();
            }
            // Recorded only after a full pass.
            m_bothOpen = m_dm.dbMain.connected() && m_dm.dbTab.connected();
            AppContext::setContinueStartup(true);
            return true;
        } catch (const std::exception& e) {
            if (!offerAnotherDatabase(e, inFactSteps ? DatabaseTag::Main : DatabaseTag::Tab)) {
                AppContext::setContinueStartup(false);
                return false;
            }
        }
    }
}

bool MainWindowConnections::offerAnotherDatabase(const std::exception& e, DatabaseTag which) {
    const QString text = QStringLiteral("Не удалось соединиться с БД или с сервером БД\r\n\r\n") +
                         ExceptionClassName(e) + QStringLiteral("\r\n") + ExceptionMessage(e) +
                         QStringLiteral("\r\n\r\nЖелаете выбрать другую БД ?");
    // Declining ends start-up without the login dialog.
    if (!m_dm.prompter().confirm(text))
        return false;
    LoginRequest request;
    request.which = which;
    request.mode = LoginMode::DatabaseChoice;
    request.windowCaption = QStringLiteral("Регистрация пользователя");
    request.groupCaption = LoginGroupCaption(request.which);
    request.reason = ExceptionMessage(e);
    // True only when the dialog's answer is Continue; the caller then runs all steps again.
    return m_dm.ShowLoginDialog(request);
}

void MainWindowConnections::shutdown() {
    m_dm.shutdown();
}
