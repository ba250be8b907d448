// The table editor's identification commands: the modes, the hide commands, the keys
// and the status texts, wired to the controllers of src/table/ident.
#include "TfmKisTabl.h"

#include "HelpContexts.h"
#include "IdentModel.h"
#include "TBook.h"
#include "TBookIdentView.h"
#include "TenderController.h"

#include <QAction>
#include <QMenu>

namespace {

// The window's actions by component name.
class ActionCommands : public CommandSet {
public:
    // Adapts the window's QActions to CommandSet so IdentCommands can test and switch commands by
    // object name; every call looks the action up again, a name with no action reads as absent and
    // disabled, and the setters then do nothing.
    explicit ActionCommands(const TfmKisTabl& window) : m_window(window) {}
    bool has(const QString& name) const override { return m_window.action(name) != nullptr; }
    bool isEnabled(const QString& name) const override {
        QAction* a = m_window.action(name);
        return a && a->isEnabled();
    }
    void setEnabled(const QString& name, bool on) override {
        if (QAction* a = m_window.action(name))
            a->setEnabled(on);
    }
    void setChecked(const QString& name, bool on) override {
        if (QAction* a = m_window.action(name))
            a->setChecked(on);
    }

private:
    // A reference, so the adapter must not outlive the window; wireIdentCommands keeps it in the
    // window's own m_commandSet.
    const TfmKisTabl& m_window;
};

} // namespace

// Adds the MidentModes submenu with three checkable mode actions, then a separator; the actions
// are found later by these object names through action().
void TfmKisTabl::buildIdentMenu(QMenu* ident) {
    QMenu* modes = ident->addMenu(QStringLiteral("Идентификация"));
    modes->menuAction()->setObjectName(QStringLiteral("MidentModes"));
    for (const auto& [name, caption] :
         {std::pair{"mIdBok", "&Боковика"}, std::pair{"mIdShap", "&Шапки"},
          std::pair{"mIdZag", "&Заголовка"}}) {
        QAction* a = addAction(modes, QString::fromLatin1(name), QString::fromUtf8(caption));
        a->setCheckable(true);
    }
    ident->addSeparator();
    // The commands that depend on the table's object list are recomputed as the menu opens.
    connect(ident, &QMenu::aboutToShow, this, &TfmKisTabl::updateSheetCommands);
}

// m_commandSet is created before m_commands because IdentCommands is built over it; the three
// controllers all work on the same *m_ident, and setLeaveModes gives the document a way to leave
// the current mode through m_modes.
void TfmKisTabl::wireIdentCommands() {
    m_modes = std::make_unique<IdentModeController>(*m_ident);
    m_marks = std::make_unique<HiddenMarkController>(*m_ident);
    m_status = std::make_unique<IdentStatus>(*m_ident);
    m_commandSet = std::make_unique<ActionCommands>(*this);
    m_commands = std::make_unique<IdentCommands>(*m_commandSet);
    m_doc.setLeaveModes([this] { m_modes->leave(); });

    for (IdentMode mode :
         {IdentMode::Side, IdentMode::Header, IdentMode::Title, IdentMode::HiddenRows,
          IdentMode::HiddenCols, IdentMode::RowFormulas, IdentMode::ColFormulas}) {
        // switchesOf can give several action names for one mode; each is made checkable and routed
        // to identModeCommand, so every switch of a mode goes through one path. The result of
        // action(name) is used without a check, so each name must exist.
        for (const QString& name : IdentCommands::switchesOf(mode)) {
            QAction* a = action(name);
            a->setCheckable(true);
            onCommand(a, [this, mode] { identModeCommand(mode); });
        }
    }
    // Each hide command has two actions sharing one handler; the handlers set the check on both so
    // they never disagree.
    for (const char* name : {"SBhidrow", "imHideStr"}) {
        QAction* a = action(QString::fromLatin1(name));
        a->setCheckable(true);
        a->setEnabled(true);
        onCommand(a, &TfmKisTabl::cmHideRows);
    }
    QAction* hideElm = action(QStringLiteral("imHideElm"));
    hideElm->setEnabled(true);
    onCommand(hideElm, &TfmKisTabl::imHideElmClick);
    for (const char* name : {"SBhidcol", "imHideCol"}) {
        QAction* a = action(QString::fromLatin1(name));
        a->setCheckable(true);
        a->setEnabled(true);
        onCommand(a, &TfmKisTabl::cmHideCols);
    }

    connect(Book, &TBook::OnKeyDown, this, &TfmKisTabl::onKeyDown);
    // The hidden-mark controller sees each click first; the sheet is repainted only when it
    // reports a change.
    connect(Book, &TBook::OnClick, this, [this](int row, int col) {
        if (m_marks->click(row, col))
            Book->viewport()->update();
    });
    connect(Book, &TBook::OnObjValueChanged, this, [this](const QString& name, int id) {
        // Only the kind box of the Title mode matters here; value changes of any other object, or
        // in any other mode, are ignored.
        if (m_identState.mode != IdentMode::Title || name != TitleKindController::objectName())
            return;
        const DropDownObject* o = m_book.activeSheet().object(id);
        if (!o)
            return;
        // An entry still open belongs to the kind it was typed under.
        m_identView->finishEdit();
        // The handler passes selected minus one, so an object reporting selected 1 passes kind 0.
        m_modes->title().kindChosen(o->selected - 1);
        updateSheetCommands();
        m_status->selectionChanged();
        // Keys go back to the sheet: the codes of the kind's rows are typed next, and the
        // box must not take Ctrl+Home or letters as a new choice.
        Book->setFocus();
        Book->viewport()->update();
    });
}

// An entry still being typed is finished (and what its end sets off is done) before a
// command works; false while the control refuses the entry.
bool TfmKisTabl::finishEditing() {
    // When endEdit refuses, the entry stays open and the caller must stop; runAfterEntry runs also
    // when nothing was being edited.
    if (Book->isEditing() && !Book->endEdit())
        return false;
    runAfterEntry();
    return true;
}

// The mode changes first so that the commands, the status and the repaint all read the new mode.
void TfmKisTabl::identModeCommand(IdentMode mode) {
    m_modes->toggle(mode);
    updateSheetCommands();
    m_status->selectionChanged();
    Book->viewport()->update();
}

void TfmKisTabl::escapePressed() {
    switch (m_modes->escape()) {
    case IdentModeController::EscapeResult::CloseWindow:
        close(); // through the save question
        break;
    case IdentModeController::EscapeResult::Left:
        m_status->selectionChanged();
        Book->viewport()->update();
        break;
    case IdentModeController::EscapeResult::Ignored:
        break;
    }
}

// Zeroing *key replaces the key the signal reported with 0: Escape is zeroed every time, while
// Ctrl+Home and Ctrl+End are zeroed only when jumpToSheet reports a jump, and are left as they
// were otherwise.
void TfmKisTabl::onKeyDown(int* key, Qt::KeyboardModifiers shift) {
    if (*key == Qt::Key_Escape) {
        *key = 0;
        escapePressed();
        return;
    }
    if ((*key == Qt::Key_Home || *key == Qt::Key_End) && (shift & Qt::ControlModifier)) {
        // jumpToSheet gets true for End and false for Home.
        if (m_modes->jumpToSheet(*key == Qt::Key_End)) {
            *key = 0;
            m_status->selectionChanged();
            updateSheetCommands();
        }
    }
}

// toggleHideRows returns the new state, which both row-hiding actions show.
void TfmKisTabl::cmHideRows() {
    const bool on = m_marks->toggleHideRows();
    action(QStringLiteral("SBhidrow"))->setChecked(on);
    action(QStringLiteral("imHideStr"))->setChecked(on);
    Book->viewport()->update();
}

// After the subordinate marks are toggled, the sheet group is reduced to its active sheet before
// the repaint.
void TfmKisTabl::imHideElmClick() {
    action(QStringLiteral("imHideElm"))->setChecked(m_marks->toggleHideSubordinate());
    m_sheets.keepOnlyActiveInGroup();
    Book->viewport()->update();
}

void TfmKisTabl::cmHideCols() {
    const bool on = m_marks->toggleHideCols();
    action(QStringLiteral("SBhidcol"))->setChecked(on);
    action(QStringLiteral("imHideCol"))->setChecked(on);
    Book->viewport()->update();
}

// The first matching case wins: a command's own page (nonzero m_commandHelp), then the chart, then
// the identification mode, and in Normal mode the active sheet's tender mark and the table's
// kodAlt; for example a Normal sheet marked "Sort" gives TenderOrder.
int TfmKisTabl::helpContext() const {
    if (m_commandHelp != 0)
        return m_commandHelp;
    if (Book->mode() == TBook::ChartMode)
        return HelpContexts::Chart;
    switch (m_identState.mode) {
    case IdentMode::Side:
        return HelpContexts::SideIdent;
    case IdentMode::Header:
        return HelpContexts::HeaderIdent;
    case IdentMode::Title:
        return HelpContexts::TitleIdent;
    case IdentMode::HiddenRows:
    case IdentMode::HiddenCols:
        return HelpContexts::HiddenMarks;
    case IdentMode::RowFormulas:
    case IdentMode::ColFormulas:
        return HelpContexts::FormulaViews;
    case IdentMode::Normal:
        break;
    }
    // The tender's result sheets and its supplier order tables ("Спец.") have their own pages.
    const QString mark = TenderController::markOf(m_book, m_book.activeSheetIndex());
    if (mark == QLatin1String("Svod") || mark == QLatin1String("Sort"))
        return HelpContexts::TenderOrder;
    if (mark == QLatin1String("Anal") || mark == QLatin1String("Power"))
        return HelpContexts::TenderAnalysis;
    if (m_doc.table().kodAlt.startsWith(QStringLiteral("Спец.")))
        return HelpContexts::TenderAllocation;
    return HelpContexts::TableEditor;
}
