/*
 * Builds the "Вычисления" menu and runs its commands against the editor's model and view:
 * automatic recalculation, recalculation of one or all instance sheets, the recalculation order,
 * formulas over a row or column, and where totals go. Each recalculation runs inside
 * m_formulaEdits->recalculate, so FormulaInputEdits can track which sheets' formula edits have
 * been recalculated; staleSheets reports that. The totals submenus are exclusive groups that each
 * write one integer into a model setting.
 */
#include "editor/CalcCommands.h"

#include "calc/FormulaInputEdits.h"
#include "calc/LineFormulas.h"
#include "core/Prompter.h"
#include "calc/Recalculation.h"
#include "book/view/TBook.h"
#include "calc/ui/TFmPrior.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

using namespace TableLayout;

CalcCommands::CalcCommands(EditorContext& ctx)
    : EditorCommands(ctx), m_formulaEdits(std::make_unique<FormulaInputEdits>(ctx.model())) {}

CalcCommands::~CalcCommands() = default;

void CalcCommands::addTo(QMenu* calc) {
    EditorActions& a = actions();
    calc->menuAction()->setObjectName(QStringLiteral("Calculations"));
    // The state of "Автопересчет" is passed to the view, and autoRecalc reads the same action.
    a.toggle(calc, QStringLiteral("AutoCalc"), QStringLiteral("Автопересчет"), [this](bool on) {
         view()->setAutoRecalc(on);
     })->setChecked(true);

    QMenu* recalcMenu =
        a.submenu(calc, QStringLiteral("Recalculation"), QStringLiteral("Пересчет"));
    a.command(recalcMenu, QStringLiteral("ThisPage"), QStringLiteral("Текущий лист"),
              [this] { recalc(false); });
    a.command(recalcMenu, QStringLiteral("AllPages"), QStringLiteral("Все листы"),
              [this] { recalc(true); });
    a.add(calc, QStringLiteral("MOperations"), QStringLiteral("Операции"), false);
    a.command(calc, QStringLiteral("Prior"), QStringLiteral("Приоритет"),
              [this] { chooseOrder(); });
    calc->addSeparator();

    QMenu* setFormula =
        a.submenu(calc, QStringLiteral("SetFormula"), QStringLiteral("Формула над..."));
    a.command(setFormula, QStringLiteral("MformStr"), QStringLiteral("строкой"),
              [this] { setLineFormula(true); });
    a.command(setFormula, QStringLiteral("MformCol"), QStringLiteral("колонкой"),
              [this] { setLineFormula(false); });
    QMenu* viewFormulas =
        a.submenu(calc, QStringLiteral("FView"), QStringLiteral("Просмотр формул над..."));
    // These two view items have no handler here.
    a.add(viewFormulas, QStringLiteral("FViewSTR"), QStringLiteral("строками"));
    a.add(viewFormulas, QStringLiteral("FViewCOL"), QStringLiteral("колонками"));
    calc->addSeparator();

    // Each choice stores its number in the setting: here 1 for top, 2 for bottom and 3 for none.
    placeTotals(a.submenu(calc, QStringLiteral("RowItog"), QStringLiteral("Итоги по строкам")),
                Setting::RowTotals,
                {{"ItogUp", "Вверху", 1}, {"ItogDown", "Внизу", 2}, {"ItogNoRow", "Нет", 3}});
    placeTotals(a.submenu(calc, QStringLiteral("ColItog"), QStringLiteral("Итоги по столбцам")),
                Setting::ColTotals,
                {{"ItogRight", "Справа", 1}, {"ItogLeft", "Слева", 2}, {"ItogNoCol", "Нет", 3}});
}

void CalcCommands::placeTotals(
    QMenu* menu, Setting setting,
    std::initializer_list<std::tuple<const char*, const char*, int>> items) {
    // A QActionGroup is exclusive by default, so one choice at most is checked; it is parented to
    // the window, which owns it.
    auto* group = new QActionGroup(window());
    for (const auto& [name, caption, value] : items) {
        QAction* a = actions().add(menu, QString::fromLatin1(name), QString::fromUtf8(caption));
        a->setCheckable(true);
        group->addAction(a);
        actions().wire(a, [this, setting, v = value] {
            // The setting is written only when the value differs, so picking the current choice
            // changes nothing.
            if (model().setting(setting) != v)
                model().setSetting(setting, v);
        });
    }
}

bool CalcCommands::autoRecalc() const {
    return act("AutoCalc")->isChecked();
}

// With allPages, every instance sheet is taken, numbered from 1: a count of 3 gives sheets 1, 2
// and 3. Otherwise the active sheet is taken only if it is an instance sheet, and an empty list is
// passed on when it is not.
void CalcCommands::recalc(bool allPages) {
    QList<int> sheets;
    if (allPages) {
        for (int s = 1; s <= model().instanceCount(); ++s)
            sheets << s;
    } else if (model().isInstanceSheet(book().activeSheetIndex())) {
        sheets << book().activeSheetIndex();
    }
    recalcSheets(sheets);
}

void CalcCommands::recalcSheets(const QList<int>& sheets) {
    // A long command: the control neither repaints nor reports selections meanwhile.
    const bool repaint = view()->repaint();
    const bool selChange = view()->doSelChange();
    view()->setRepaint(false);
    view()->setDoSelChange(false);
    // The recalculation takes the levels collected from the priority window.
    Recalculation recalculation(model(), prompter(), TFmPrior::FmPrior().collectLevels());
    m_formulaEdits->recalculate(sheets, [&] { recalculation.run(sheets); });
    view()->setDoSelChange(selChange);
    view()->setRepaint(repaint);
    view()->viewport()->update();
    // The recalculation is a step of its own: "Отменить" and "Повторить" follow it.
    m_ctx.shell.undoChanged();
}

QList<int> CalcCommands::staleSheets(const QList<int>& sheets) const {
    return m_formulaEdits->staleSheets(sheets);
}

// The dialog starts from the current order; a result of zero or less leaves the setting unchanged.
void CalcCommands::chooseOrder() {
    const int order = TFmPrior::FmPrior().choose(Recalculation(model(), prompter(), false).order());
    if (order > 0)
        model().setSetting(Setting::RecalcOrder, order);
}

// For example, a cell above firstBodyRow or left of kFirstDataCol gets the message and no formula.
// Otherwise rows chooses a row formula and false a column formula for the active cell.
void CalcCommands::setLineFormula(bool rows) {
    const int sheet = book().activeSheetIndex();
    const int row = view()->activeRow();
    const int col = view()->activeCol();
    // The slot of a row or a column outside the body is service space of the layout.
    if (!model().isInstanceSheet(sheet) || row < model().firstBodyRow() || col < kFirstDataCol) {
        prompter().info(QStringLiteral("Формулу над строкой или колонкой задают в ячейке тела "
                                       "таблицы"));
        return;
    }
    LineFormulas formulas(model(), prompter());
    if (rows)
        formulas.storeRowFormula(sheet, row, col);
    else
        formulas.storeColFormula(sheet, row, col);
}
