#pragma once

#include "editor/EditorContext.h"
#include "table/TableLayout.h"

#include <QList>

#include <memory>

class FormulaInputEdits;

// "Вычисления": recalculation, its order, formulas over rows and columns, totals.
class CalcCommands : public EditorCommands {
public:
    explicit CalcCommands(EditorContext& ctx);
    ~CalcCommands();

    void addTo(QMenu* calc);

    // "Автопересчет" is on: a fill recalculates what it filled.
    bool autoRecalc() const;
    void recalc(bool allPages);
    void recalcSheets(const QList<int>& sheets);
    // The sheets whose formula edits are not yet recalculated.
    QList<int> staleSheets(const QList<int>& sheets) const;

private:
    void chooseOrder();
    void setLineFormula(bool rows);
    void placeTotals(QMenu* menu, Setting setting,
                     std::initializer_list<std::tuple<const char*, const char*, int>> items);

    std::unique_ptr<FormulaInputEdits> m_formulaEdits;
};
