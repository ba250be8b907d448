// The table editor's identification commands: the modes, the hide commands and the
// status texts, wired to the controllers of src/table/ident.
#include "editor/IdentMenuCommands.h"

#include "exchange/ExchangeContext.h"
#include "table/ident/HiddenMarkController.h"
#include "table/ident/IdentEditorView.h"
#include "table/ident/IdentModeController.h"
#include "table/IdentModel.h"
#include "table/ident/IdentOptionsController.h"
#include "calc/IdentTest.h"
#include "table/InstanceSheets.h"
#include "core/Prompter.h"
#include "table/ident/SpecialIdentification.h"
#include "book/view/TBook.h"
#include "editor/TablExchangeView.h"
#include "editor/TfmOptions.h"
#include "editor/TfmSpecial.h"
#include "table/ident/TitleKindController.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

namespace {

// The window's actions by component name.
class ActionCommands : public CommandSet {
public:
    // Adapts EditorActions to CommandSet by looking actions up by name. An unknown name reads as
    // absent and disabled, and the setters ignore it.
    explicit ActionCommands(const EditorActions& actions) : m_actions(actions) {}
    bool has(const QString& name) const override { return m_actions.find(name) != nullptr; }
    bool isEnabled(const QString& name) const override {
        QAction* a = m_actions.find(name);
        return a && a->isEnabled();
    }
    void setEnabled(const QString& name, bool on) override {
        if (QAction* a = m_actions.find(name))
            a->setEnabled(on);
    }
    void setChecked(const QString& name, bool on) override {
        if (QAction* a = m_actions.find(name))
            a->setChecked(on);
    }

private:
    const EditorActions& m_actions;
};

} // namespace

// m_commandSet is declared before m_commands, so it is built before IdentCommands takes a
// reference to it and destroyed after it.
IdentMenuCommands::IdentMenuCommands(EditorContext& ctx)
    : EditorCommands(ctx), m_commandSet(std::make_unique<ActionCommands>(ctx.actions)),
      m_commands(std::make_unique<IdentCommands>(*m_commandSet)) {}

// Defaulted here, where ActionCommands is a complete type, so the unique_ptr member can delete it.
IdentMenuCommands::~IdentMenuCommands() = default;

void IdentMenuCommands::addModes(QMenu* ident) {
    QMenu* modes =
        actions().submenu(ident, QStringLiteral("MidentModes"), QStringLiteral("Идентификация"));
    for (const auto& [name, caption] :
         {std::pair{"mIdBok", "&Боковика"}, std::pair{"mIdShap", "&Шапки"},
          std::pair{"mIdZag", "&Заголовка"}})
        actions().add(modes, QString::fromLatin1(name), QString::fromUtf8(caption));
    ident->addSeparator();
    // The commands that depend on the table's object list are recomputed as the menu opens.
    QObject::connect(ident, &QMenu::aboutToShow, window(),
                     [this] { m_ctx.shell.sheetCommandsChanged(); });
}

void IdentMenuCommands::addCommands(QMenu* ident) {
    EditorActions& a = actions();
    // Options and special identification serve normal work; the modes decide the rest.
    a.command(ident, QStringLiteral("Msved"), QStringLiteral("&Специальная идентификация"),
              [this] { showSpecial(); });
    a.add(ident, QStringLiteral("MhiddenS"), QStringLiteral("Отметка скрытых строк"), false);
    a.add(ident, QStringLiteral("MhiddenC"), QStringLiteral("Отметка скрытых колонок"), false);
    QAction* internalCodes = a.command(
        ident, QStringLiteral("imKodInternal"), QStringLiteral("Внутренние коды идентификации"),
        [this] { IdentOptionsController(m_ctx.ident).showInternalCodes(); });
    internalCodes->setEnabled(false);
    internalCodes->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F7));
    a.command(ident, QStringLiteral("imTestIdent"), QStringLiteral("Тестирование"), [this] {
         testIdentification();
     })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    a.command(ident, QStringLiteral("Moption"), QStringLiteral("&Опции идентификации"),
              [this] { TfmOptions::fmOptions().showFor(m_ctx.ident); });
}

void IdentMenuCommands::wire() {
    // A mode can have several switches, for example one in the menu and one on the tool bar. Each
    // switch becomes checkable and toggles the same mode.
    for (IdentMode mode :
         {IdentMode::Side, IdentMode::Header, IdentMode::Title, IdentMode::HiddenRows,
          IdentMode::HiddenCols, IdentMode::RowFormulas, IdentMode::ColFormulas}) {
        for (const QString& name : IdentCommands::switchesOf(mode)) {
            QAction* a = actions().find(name);
            a->setCheckable(true);
            actions().wire(a, [this, mode] { switchMode(mode); });
        }
    }
    // Tool bar and menu versions of a hide command share one handler, which then ticks both so
    // they stay in step.
    const std::pair<const char*, void (IdentMenuCommands::*)()> hides[] = {
        {"SBhidrow", &IdentMenuCommands::hideRows},
        {"imHideStr", &IdentMenuCommands::hideRows},
        {"imHideElm", &IdentMenuCommands::hideSubordinate},
        {"SBhidcol", &IdentMenuCommands::hideCols},
        {"imHideCol", &IdentMenuCommands::hideCols}};
    for (const auto& [name, hide] : hides) {
        QAction* a = act(name);
        a->setCheckable(true);
        a->setEnabled(true);
        actions().wire(a, [this, h = hide] { (this->*h)(); });
    }
    QObject::connect(view(), &TBook::OnClick, window(), [this](int row, int col) {
        // A click goes to the hidden-marks controller, and the viewport repaints only when it
        // reports a change.
        if (m_ctx.marks.click(row, col))
            view()->viewport()->update();
    });
    QObject::connect(view(), &TBook::OnObjValueChanged, window(),
                     [this](const QString& name, int id) { titleKindChosen(name, id); });
}

void IdentMenuCommands::titleKindChosen(const QString& name, int id) {
    // Only a choice in the title kind box while title mode is on counts; other drop-down objects
    // are ignored.
    if (m_ctx.state().mode != IdentMode::Title || name != TitleKindController::objectName())
        return;
    const DropDownObject* o = book().activeSheet().object(id);
    if (!o)
        return;
    // An entry still open belongs to the kind it was typed under.
    m_ctx.ident.view.finishEdit();
    // selected is shifted down by one before it is passed on; for example, entry 3 becomes kind 2.
    m_ctx.modes.title().kindChosen(o->selected - 1);
    m_ctx.shell.sheetCommandsChanged();
    m_ctx.shell.cellShown();
    // Keys go back to the sheet: the codes of the kind's rows are typed next, and the
    // box must not take Ctrl+Home or letters as a new choice.
    view()->setFocus();
    view()->viewport()->update();
}

void IdentMenuCommands::switchMode(IdentMode mode) {
    // After the toggle, the shell recomputes the enabled commands and reshows the cell before the
    // repaint.
    m_ctx.modes.toggle(mode);
    m_ctx.shell.sheetCommandsChanged();
    m_ctx.shell.cellShown();
    view()->viewport()->update();
}

void IdentMenuCommands::hideRows() {
    const bool on = m_ctx.marks.toggleHideRows();
    act("SBhidrow")->setChecked(on);
    act("imHideStr")->setChecked(on);
    view()->viewport()->update();
}

void IdentMenuCommands::hideCols() {
    const bool on = m_ctx.marks.toggleHideCols();
    act("SBhidcol")->setChecked(on);
    act("imHideCol")->setChecked(on);
    view()->viewport()->update();
}

void IdentMenuCommands::hideSubordinate() {
    act("imHideElm")->setChecked(m_ctx.marks.toggleHideSubordinate());
    // Whichever way the toggle went, the edit group is cut back to the active sheet.
    m_ctx.sheets.keepOnlyActiveInGroup();
    view()->viewport()->update();
}

void IdentMenuCommands::showSpecial() {
    SpecialIdentification special(m_ctx.ident, m_ctx.sheets);
    const std::optional<SpecialLine> line = special.begin();
    // When begin() yields no line, the dialog is not opened.
    if (!line)
        return;
    TfmSpecial dialog(special, *line, window());
    dialog.exec();
}

void IdentMenuCommands::testIdentification() {
    // The active sheet and cell are saved before the test and restored afterwards, whether run
    // returns or throws.
    const int sheet = book().activeSheetIndex();
    const int row = view()->activeRow();
    const int col = view()->activeCol();
    TablExchangeView progress = m_ctx.progressView();
    IdentTest test(model(), m_ctx.dm, prompter(), progress, m_ctx.protocol);
    test.setShowSubordinate(act("imHideElm")->isChecked());
    int errors = 0;
    try {
        // If run throws, errors stays 0, so the protocol window is not opened and the message box
        // reports the failure instead.
        errors = test.run(window()->windowTitle());
    } catch (const std::exception& e) {
        prompter().error(QStringLiteral("Тестирование идентификации прервано\r\n\r\n") +
                         ErrorText(e));
    }
    view()->setSheet(sheet);
    view()->setActiveCell(row, col);
    view()->viewport()->update();
    if (errors > 0)
        m_ctx.shell.showProtocol();
}
