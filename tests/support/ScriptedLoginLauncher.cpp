/*
 * Plays a login dialog from a test script. Each builder call queues one action, and each showLogin
 * call records the request and runs the oldest action against the data module. The builders return
 * the launcher, so a test chains one action per dialog it expects. apply drives the real
 * IBLoginController; the other actions answer at once or throw.
 */
#include "support/ScriptedLoginLauncher.h"

#include "core/db/IBLoginController.h"

#include <gtest/gtest.h>

#include <stdexcept>

ScriptedLoginLauncher& ScriptedLoginLauncher::apply(const QString& path, const QString& user,
                                                    const QString& password, LoginResult then) {
    // The strings are captured by value, so they outlive the call that queued them.
    m_actions.enqueue([=](TdmMSSQL& dm, const LoginRequest& request) {
        IBLoginController controller(dm, request);
        controller.loadFromSettings();
        if (!path.isEmpty() && controller.pathEditable())
            controller.setPath(path);
        controller.setUser(user);
        controller.setPassword(password);
        // A disabled apply button leaves the dialog open, so the scripted fallback is pressed
        // without trying to connect.
        if (!controller.applyEnabled())
            return then;
        return controller.apply() ? LoginResult::Continue : then;
    });
    return *this;
}

ScriptedLoginLauncher& ScriptedLoginLauncher::cancel() {
    // Gives the same answer as a successful apply.
    m_actions.enqueue([](TdmMSSQL&, const LoginRequest&) { return LoginResult::Continue; });
    return *this;
}

ScriptedLoginLauncher& ScriptedLoginLauncher::endWork() {
    m_actions.enqueue([](TdmMSSQL&, const LoginRequest&) { return LoginResult::EndWork; });
    return *this;
}

ScriptedLoginLauncher& ScriptedLoginLauncher::fail() {
    m_actions.enqueue([](TdmMSSQL&, const LoginRequest&) -> LoginResult {
        throw std::runtime_error("no screen");
    });
    return *this;
}

LoginResult ScriptedLoginLauncher::showLogin(TdmMSSQL& dm, const LoginRequest& request) {
    // The request is recorded before the queue is checked, so an unscripted dialog still appears
    // in requests().
    m_requests << request;
    if (m_actions.isEmpty()) {
        ADD_FAILURE() << "unexpected login dialog: " << request.windowCaption.toStdString() << " /"
                      << request.groupCaption.toStdString();
        return LoginResult::EndWork;
    }
    return m_actions.dequeue()(dm, request);
}
