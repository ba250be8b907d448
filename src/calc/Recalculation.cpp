/*
 * Recalculates instance sheets by running row formulas, column formulas and totals in one of six
 * orders taken from the table's RecalcOrder setting. run applies each step to every sheet given.
 * After each step, settle brings the workbook's formulas up to date using the written-cell counts
 * from LineFormulas and LineTotals. At the end, report shows formula problems and the
 * instance-sheet cells caught in circular references in one message.
 */
#include "calc/Recalculation.h"

#include "table/IdentModel.h"
#include "core/Prompter.h"
#include "book/formula/Recalculator.h"
#include "book/model/CellAddress.h"
#include "book/model/Workbook.h"

using namespace TableLayout;

namespace {

// At most this many circular cells are named; any beyond that are only counted.
constexpr int kCircularNamed = 10;

QString itemName(Recalculation::Step step) {
    switch (step) {
    case Recalculation::Step::Rows:
        return QStringLiteral("Строки");
    case Recalculation::Step::Cols:
        return QStringLiteral("Колонки");
    case Recalculation::Step::Totals:
        break;
    }
    // Totals falls through to here, so every step gets a name.
    return QStringLiteral("Итоги");
}

} // namespace

Recalculation::Recalculation(IdentModel& model, Prompter& prompter, bool collectLevels)
    : m_model(model), m_prompter(prompter), m_formulas(model, prompter),
      m_totals(model, prompter, collectLevels) {}

QList<Recalculation::Step> Recalculation::stepsOf(int order) {
    using S = Step;
    // Orders 2 to 6 are listed; 1 and any other value give rows, columns, totals.
    switch (order) {
    case 2:
        return {S::Cols, S::Rows, S::Totals};
    case 3:
        return {S::Rows, S::Totals, S::Cols};
    case 4:
        return {S::Cols, S::Totals, S::Rows};
    case 5:
        return {S::Totals, S::Rows, S::Cols};
    case 6:
        return {S::Totals, S::Cols, S::Rows};
    default:
        return {S::Rows, S::Cols, S::Totals};
    }
}

QStringList Recalculation::itemsOf(int order) {
    QStringList items;
    for (Step s : stepsOf(order))
        items << itemName(s);
    return items;
}

// The first two items fix the third, so matching them finds exactly one order; "Колонки", "Итоги"
// gives 4. A pair that matches nothing gives 1.
int Recalculation::orderOf(const QString& first, const QString& second) {
    for (int order = 1; order <= 6; ++order) {
        const QStringList items = itemsOf(order);
        if (items[0] == first && items[1] == second)
            return order;
    }
    return 1;
}

int Recalculation::order() const {
    const int value = m_model.setting(Setting::RecalcOrder);
    return value >= 1 && value <= 6 ? value : 1;
}

void Recalculation::ThisPage(int sheet) {
    // Sheets that are not instance sheets are ignored.
    if (m_model.isInstanceSheet(sheet))
        run({sheet});
}

void Recalculation::AllPages() {
    QList<int> sheets;
    for (int s = 1; s <= m_model.instanceCount(); ++s)
        sheets << s;
    run(sheets);
}

void Recalculation::run(const QList<int>& sheets) {
    Workbook& book = m_model.book();
    book.beginUpdate();
    for (Step step : stepsOf(order())) {
        for (int s : sheets) {
            switch (step) {
            case Step::Rows:
                m_formulas.applyRows(s);
                break;
            case Step::Cols:
                m_formulas.applyCols(s);
                break;
            case Step::Totals:
                m_totals.CalcItogUD(s); // column totals first, then row totals
                break;
            }
        }
        // Settling after every step lets the next step read formula results already updated by
        // this one.
        settle();
    }
    book.endUpdate();
    report();
}

void Recalculation::settle() {
    Workbook& book = m_model.book();
    // takeWritten resets both counters, so each settle counts only the writes of its own step.
    const size_t written = m_formulas.takeWritten() + m_totals.takeWritten();
    if (!book.recalculator().hasPending())
        return;
    // After writing more cells than there are formulas, computing every formula once is
    // cheaper than finding what each written cell reaches.
    if (written > book.recalculator().indexedFormulaCount())
        book.recalcAll();
    else
        book.recalc();
}

void Recalculation::report() {
    QStringList lines = m_formulas.problems();
    // Ordinary formulas of the body on a cycle show the engine's #VALUE!; the user is told
    // where, since the sheet alone does not say why.
    QStringList circular;
    const Workbook& book = m_model.book();
    for (const CellPosition& p : book.circularCells())
        if (m_model.isInstanceSheet(p.sheet))
            circular << book.sheet(p.sheet).name() + QLatin1Char('!') + cellName(p.row, p.col);
    if (!circular.isEmpty()) {
        const int total = int(circular.size());
        // With 12 cells, the first 10 are named and then "… (всего 12)" is appended.
        if (total > kCircularNamed) {
            circular = circular.mid(0, kCircularNamed);
            circular << QStringLiteral("… (всего %1)").arg(total);
        }
        lines << QStringLiteral("Циклические ссылки в формулах (#VALUE!): ") +
                     circular.join(QStringLiteral(", "));
    }
    // Formula problems come first and the circular line last; nothing is shown when there is
    // neither.
    if (!lines.isEmpty())
        m_prompter.info(lines.join(QStringLiteral("\r\n")));
}
