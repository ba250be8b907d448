// The main menu of the collections window and the directory entries built from the
// fact database.
#include "catalogue/TfmKisMain0.h"

#include "catalogue/AboutText.h"
#include "core/db/DbError.h"
#include "core/db/DbTransaction.h"
#include "catalogue/DirectoriesMenu.h"
#include "help/HelpViewer.h"
#include "output/HtmlExport.h"
#include "core/Prompter.h"
#include "catalogue/ProtectionMenu.h"
#include "core/db/TdmMSSQL.h"
#include "catalogue/TfmIBRights.h"
#include "catalogue/TfmJournal.h"
#include "directories/TfmKisObj0.h"
#include "directories/TfmPeriod.h"

#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

// An empty key sequence leaves the action without a shortcut. Actions start enabled unless told
// otherwise.
QAction* TfmKisMain0::item(QMenu* menu, const QString& caption, const QKeySequence& key,
                           bool enabled) {
    QAction* a = menu->addAction(caption);
    if (!key.isEmpty())
        a->setShortcut(key);
    a->setEnabled(enabled);
    return a;
}

// The menus go on the bar in this order: Operations, the directories menu, Settings, the
// protection menu, Help. buildWidgets must run first, because the toolbar toggle below connects to
// m_toolBar and fails on a null receiver.
void TfmKisMain0::buildMenu() {
    QMenuBar* mmKis = menuBar();
    mmKis->setObjectName(QStringLiteral("mmKis"));

    QMenu* ops = mmKis->addMenu(QStringLiteral("Операции"));
    // HTML and some windows below are opened by their own parts.
    m_copy = item(ops, QStringLiteral("Копировать"), QKeySequence(Qt::CTRL | Qt::Key_C), false);
    m_paste = item(ops, QStringLiteral("Вставить"), QKeySequence(Qt::CTRL | Qt::Key_V), false);
    m_add = item(ops, QStringLiteral("Добавить"), QKeySequence(Qt::CTRL | Qt::Key_A));
    m_delete = item(ops, QStringLiteral("Удалить"), QKeySequence(Qt::CTRL | Qt::Key_D));
    ops->addSeparator();
    m_down = item(ops, QStringLiteral("Сместить вниз"));
    m_up = item(ops, QStringLiteral("Сместить вверх"));
    m_left = item(ops, QStringLiteral("На один уровень вверх"));
    m_right = item(ops, QStringLiteral("На один уровень вниз"));
    ops->addSeparator();
    m_kod = item(ops, QStringLiteral("Код формы"), QKeySequence(Qt::CTRL | Qt::Key_K));
    m_kod->setCheckable(true);
    m_html = item(ops, QStringLiteral("HTML"), {}, false);
    m_html->setObjectName(QStringLiteral("imHTML"));
    connect(m_html, &QAction::triggered, this, [this] { writeHtmlIndex(); });
    QAction* journal = item(ops, QStringLiteral("Журнал загрузок"));
    journal->setObjectName(QStringLiteral("imJournal"));
    // The journal window is shown modally, and only when its reload succeeds.
    connect(journal, &QAction::triggered, this, [this] {
        TfmJournal window(m_dm, m_prompter, this);
        if (window.reload())
            window.exec();
    });
    ops->addSeparator();
    QAction* exit = item(ops, QStringLiteral("Выход"));
    // The tree's commands follow the tree buttons; add and delete go by the mode.
    connect(m_copy, &QAction::triggered, this, [this] { copyByMode(); });
    connect(m_paste, &QAction::triggered, this, [this] { pasteByMode(); });
    connect(m_add, &QAction::triggered, this, [this] { addByMode(); });
    connect(m_delete, &QAction::triggered, this, [this] { deleteByMode(); });
    connect(m_kod, &QAction::toggled, this, [this](bool on) { toggleKod(on); });
    connect(exit, &QAction::triggered, this, &QWidget::close);
    // Enabled states are recomputed each time the menu opens, so they match the current mode and
    // selection. In the collections mode Delete keeps its last state.
    connect(ops, &QMenu::aboutToShow, this, [this] {
        // The index is written from the tree of collections only.
        m_html->setEnabled(m_controller->mode() == CollectionsController::Mode::Collections &&
                           m_tree->tree().current() != nullptr);
        if (m_controller->mode() == CollectionsController::Mode::Tables)
            m_delete->setEnabled(!m_rows.isEmpty());
        updateCopyPaste();
    });

    m_directories = new DirectoriesMenu(m_menuContext, mmKis);

    QMenu* setup = mmKis->addMenu(QStringLiteral("Настройка"));
    QAction* composition = item(setup, QStringLiteral("Состав  справочников  объектов"));
    connect(composition, &QAction::triggered, this, [this] { showComposition(); });
    QAction* periods = item(setup, QStringLiteral("Периоды хранения"));
    connect(periods, &QAction::triggered, this, [this] { showPeriods(); });
    QAction* bar = item(setup, QStringLiteral("Панель инструментов"));
    bar->setCheckable(true);
    bar->setChecked(true);
    // Hiding the toolbar through this item is not saved; it starts checked on every run.
    connect(bar, &QAction::toggled, m_toolBar, &QToolBar::setVisible);
    m_rights = item(setup, QStringLiteral("Права пользователя"), {}, false);
    connect(m_rights, &QAction::triggered, this, [this] { showRights(); });
    setup->addSeparator();
    QAction* switchMain = item(setup, QStringLiteral("Сменить фактографическую  БД"));
    QAction* switchTab = item(setup, QStringLiteral("Сменить БТМ"));
    m_userMain = item(setup, QStringLiteral("Сменить пользователя фактографической БД"));
    m_userTab = item(setup, QStringLiteral("Сменить пользователя БТМ"));
    // Tag 0 is the fact database and tag 1 the БТМ, as the captions show; the same tags go to
    // changeUser.
    connect(switchMain, &QAction::triggered, this, [this] { switchDatabase(0); });
    connect(switchTab, &QAction::triggered, this, [this] { switchDatabase(1); });
    connect(m_userMain, &QAction::triggered, this, [this] { changeUser(0); });
    connect(m_userTab, &QAction::triggered, this, [this] { changeUser(1); });

    m_protection = new ProtectionMenu(m_menuContext, mmKis);

    QMenu* help = mmKis->addMenu(QStringLiteral("Помощь"));
    QAction* contents = item(help, QStringLiteral("Содержание"));
    connect(contents, &QAction::triggered, this, [this] { HelpViewer::showContents(this); });
    QAction* about = item(help, QStringLiteral("О программе"));
    connect(about, &QAction::triggered, this, [this] { showAbout(); });
}

// Nothing opens without the controller's consent. Whatever the editor left open on both
// connections is rolled back. Cached objects are forgotten when the layout changed or directories
// were added. Added directories also mean reconnecting, closing every query and rebuilding the
// tree before the directories menu is rebuilt.
void TfmKisMain0::showComposition() {
    if (!m_controller->mayChangeComposition())
        return;
    const TfmKisObj0::Outcome outcome = TfmKisObj0::run(m_dm, m_prompter, this);
    RollbackQuietly(m_dm.dbMain);
    RollbackQuietly(m_dm.dbTab);
    if (outcome.objectsLayoutChanged || outcome.directoriesAdded)
        m_directories->forgetObjects();
    if (outcome.directoriesAdded) {
        // The schema changed: every statement is prepared again on fresh connections.
        try {
            // Each connection is reopened with its own database, password and user name. A failure
            // is only reported, and the steps below still run.
            for (DbConnection* c : {&m_dm.dbMain, &m_dm.dbTab})
                m_dm.reconnect(*c, c->database(), c->password(), c->userName());
        } catch (const std::exception& e) {
            m_prompter.error(
                QStringLiteral("Не удалось заново соединиться с базой данных\r\n\r\n") +
                ExceptionMessage(e));
        }
        // A failure to close the queries ends the program's main window.
        if (!m_dm.CloseAllQueries()) {
            close();
            return;
        }
        enterTree();
        m_tree->engine().BuildOutline();
    }
    m_directories->rebuildOrTell();
}

void TfmKisMain0::showPeriods() {
    if (m_controller->mayChangePeriods())
        TfmPeriod::run(m_dm, m_prompter, this);
}

void TfmKisMain0::showRights() {
    if (m_controller->mayEditRights())
        TfmIBRights::run(m_dm, m_prompter, this);
}

void TfmKisMain0::showAbout() {
    m_prompter.info(AboutText(m_dm), QStringLiteral("О программе"));
}

// Called after building the tree, switching a database or changing the user. The second
// change-user item is shown only when both databases are connected.
void TfmKisMain0::applyConnectionState() {
    m_rights->setEnabled(m_controller->mayEditRights());
    m_userMain->setText(m_controller->changeUserCaption());
    m_userTab->setVisible(m_controller->bothConnected());
}

// Switching the БТМ always returns to the tree, even when the switch failed; held copies are
// dropped only on success. The view-passwords item then follows the rights of the possibly new
// user.
void TfmKisMain0::switchDatabase(int tag) {
    const bool switched = m_controller->switchDatabase(tag);
    applyConnectionState();
    if (tag == 1) {
        // The held keys belong to the table materials left behind.
        if (switched)
            m_copyPaste->clear();
        enterTree();
        trvMaster->setFocus();
    }
    // Another fact database has its own aggregation directories and settings.
    if (switched && tag == 0 && m_dm.dbMain.connected())
        m_directories->rebuildOrTell();
    m_protection->setViewEnabled(m_controller->mayViewPasswords());
}

void TfmKisMain0::changeUser(int tag) {
    // A failed user change closes the window.
    if (!m_controller->changeUser(tag)) {
        close();
        return;
    }
    applyConnectionState();
    m_protection->setViewEnabled(m_controller->mayViewPasswords());
}

// Works only in the collections mode with a current node. A cancelled file dialog gives an empty
// name, and nothing is written. The node's key and trimmed caption go to the export, and the
// chosen name passes through withHtmExtension.
void TfmKisMain0::writeHtmlIndex() {
    const OutlineNode* node = m_tree->tree().current();
    if (!node || m_controller->mode() != CollectionsController::Mode::Collections)
        return;
    const QString chosen = m_prompter.saveFileName(QStringLiteral("Создание HTML-файла"), QString(),
                                                   QStringLiteral("Файлы HTML (*.htm)"));
    if (chosen.isEmpty())
        return;
    HtmlExport::writeCollectionIndex(m_dm, m_prompter, m_tree->engine().keyOf(node),
                                     node->text().trimmed(), HtmlExport::withHtmExtension(chosen));
}
