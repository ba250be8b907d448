/*
 * Builds the calculation menu and runs its commands over the identification model held by m_doc.
 * The commands cover four things: recalculating the current instance sheet or all of them,
 * choosing the recalculation order in TFmPrior, storing a row or column formula anchored at the
 * active body cell, and placing the row and column totals, which are kept as model settings. A
 * recalculation runs inside m_formulaEdits while the control neither repaints nor reports
 * selections, and then refreshes the undo commands.
 */
#include "TfmKisTabl.h"

#include "FormulaInputEdits.h"
#include "LineFormulas.h"
#include "Prompter.h"
#include "Recalculation.h"
#include "TBook.h"
#include "TFmPrior.h"
#include "TableLayout.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

using namespace TableLayout;

// "AutoCalc" starts checked, and each toggle passes the item's new check state to the control's
// automatic recalculation.
void TfmKisTabl::buildCalcMenu(QMenu* calc) {
    calc->menuAction()->setObjectName(QStringLiteral("Calculations"));
    QAction* autoCalc = addAction(calc, QStringLiteral("AutoCalc"), QStringLiteral("Автопересчет"));
    autoCalc->setCheckable(true);
    autoCalc->setChecked(true);
    onCommand(autoCalc, [this, autoCalc] { Book->setAutoRecalc(autoCalc->isChecked()); });

    QMenu* recalc = calc->addMenu(QStringLiteral("Пересчет"));
    recalc->menuAction()->setObjectName(QStringLiteral("Recalculation"));
    onCommand(addAction(recalc, QStringLiteral("ThisPage"), QStringLiteral("Текущий лист")),
              [this] { cmRecalc(false); });
    onCommand(addAction(recalc, QStringLiteral("AllPages"), QStringLiteral("Все листы")),
              [this] { cmRecalc(true); });
    // Only the item is created here; buildFormatMenu finds it by its name "MOperations", enables
    // it and gives it its command.
    addAction(calc, QStringLiteral("MOperations"), QStringLiteral("Операции"), false);
    onCommand(addAction(calc, QStringLiteral("Prior"), QStringLiteral("Приоритет")),
              &TfmKisTabl::cmPrior);
    calc->addSeparator();

    QMenu* setFormula = calc->addMenu(QStringLiteral("Формула над..."));
    setFormula->menuAction()->setObjectName(QStringLiteral("SetFormula"));
    onCommand(addAction(setFormula, QStringLiteral("MformStr"), QStringLiteral("строкой")),
              [this] { cmSetFormula(true); });
    onCommand(addAction(setFormula, QStringLiteral("MformCol"), QStringLiteral("колонкой")),
              [this] { cmSetFormula(false); });
    QMenu* viewFormulas = calc->addMenu(QStringLiteral("Просмотр формул над..."));
    viewFormulas->menuAction()->setObjectName(QStringLiteral("FView"));
    addAction(viewFormulas, QStringLiteral("FViewSTR"), QStringLiteral("строками"));
    addAction(viewFormulas, QStringLiteral("FViewCOL"), QStringLiteral("колонками"));
    calc->addSeparator();

    struct Placement {
        const char* name;
        const char* caption;
        int value;
    };
    // Each call makes one QActionGroup, which is exclusive by default, so at most one placement
    // per submenu is checked. Each item passes its setting and value to cmTotalsPlacement; for
    // example, "Внизу" under row totals calls cmTotalsPlacement(int(Setting::RowTotals), 2).
    auto placements = [this](QMenu* menu, Setting setting, std::initializer_list<Placement> items) {
        auto* group = new QActionGroup(this);
        for (const Placement& p : items) {
            QAction* a = addAction(menu, QString::fromLatin1(p.name), QString::fromUtf8(p.caption));
            a->setCheckable(true);
            group->addAction(a);
            const int value = p.value;
            onCommand(a, [this, setting, value] { cmTotalsPlacement(int(setting), value); });
        }
    };
    QMenu* rowTotals = calc->addMenu(QStringLiteral("Итоги по строкам"));
    rowTotals->menuAction()->setObjectName(QStringLiteral("RowItog"));
    placements(rowTotals, Setting::RowTotals,
               {{"ItogUp", "Вверху", 1}, {"ItogDown", "Внизу", 2}, {"ItogNoRow", "Нет", 3}});
    QMenu* colTotals = calc->addMenu(QStringLiteral("Итоги по столбцам"));
    colTotals->menuAction()->setObjectName(QStringLiteral("ColItog"));
    placements(colTotals, Setting::ColTotals,
               {{"ItogRight", "Справа", 1}, {"ItogLeft", "Слева", 2}, {"ItogNoCol", "Нет", 3}});
}

// Instance sheets are numbered from 1, so with three instances "Все листы" recalculates {1, 2, 3}.
// "Текущий лист" on a sheet that is not an instance sheet hands an empty list to recalcSheets.
void TfmKisTabl::cmRecalc(bool allPages) {
    QList<int> sheets;
    if (allPages) {
        for (int s = 1; s <= m_doc.model().instanceCount(); ++s)
            sheets << s;
    } else if (m_doc.model().isInstanceSheet(m_book.activeSheetIndex())) {
        sheets << m_book.activeSheetIndex();
    }
    recalcSheets(sheets);
}

void TfmKisTabl::recalcSheets(const QList<int>& sheets) {
    // A long command: the control neither repaints nor reports selections meanwhile.
    const bool repaint = Book->repaint();
    const bool selChange = Book->doSelChange();
    Book->setRepaint(false);
    Book->setDoSelChange(false);
    // The levels collected by the priority window go into the recalculation.
    Recalculation recalc(m_doc.model(), m_prompter, TFmPrior::FmPrior().collectLevels());
    // The lambda captures recalc by reference; it runs inside this call while the local object is
    // still alive.
    m_formulaEdits->recalculate(sheets, [&] { recalc.run(sheets); });
    Book->setDoSelChange(selChange);
    Book->setRepaint(repaint);
    // The whole viewport is repainted once, after all results are in.
    Book->viewport()->update();
    // The recalculation is a step of its own: "Отменить" and "Повторить" follow it.
    updateUndoCommands();
}

void TfmKisTabl::cmPrior() {
    IdentModel& model = m_doc.model();
    // A Recalculation built with false only supplies the current order for the chooser; only a
    // positive choice is stored as RecalcOrder.
    const int order = TFmPrior::FmPrior().choose(Recalculation(model, m_prompter, false).order());
    if (order > 0)
        model.setSetting(Setting::RecalcOrder, order);
}

void TfmKisTabl::cmSetFormula(bool rows) {
    IdentModel& model = m_doc.model();
    const int sheet = m_book.activeSheetIndex();
    const int row = Book->activeRow();
    const int col = Book->activeCol();
    // The slot of a row or a column outside the body is service space of the layout.
    if (!model.isInstanceSheet(sheet) || row < model.firstBodyRow() || col < kFirstDataCol) {
        m_prompter.info(QStringLiteral("Формулу над строкой или колонкой задают в ячейке тела "
                                       "таблицы"));
        return;
    }
    // rows selects a formula over the active row; otherwise the formula goes over the active
    // column, and both are anchored at the same cell.
    LineFormulas formulas(model, m_prompter);
    if (rows)
        formulas.storeRowFormula(sheet, row, col);
    else
        formulas.storeColFormula(sheet, row, col);
}

void TfmKisTabl::cmTotalsPlacement(int setting, int value) {
    IdentModel& model = m_doc.model();
    // Choosing the placement that is already in force writes nothing to the model.
    if (model.setting(Setting(setting)) != value)
        model.setSetting(Setting(setting), value);
}
