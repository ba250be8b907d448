#pragma once

#include "book/model/CellAddress.h"
#include "book/model/WorkbookObserver.h"

#include <QList>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class IdentModel;
class Workbook;

// Formulas over rows and columns leave constants, so their results fall behind once a
// cell they read is edited. This watches the workbook's edits and tells which instance
// sheets have formulas whose inputs (or whose formula slot) changed since the sheet was
// last recalculated. A loaded workbook starts current.
class FormulaInputEdits : public WorkbookObserver {
public:
    explicit FormulaInputEdits(IdentModel& model);
    ~FormulaInputEdits() override;
    FormulaInputEdits(const FormulaInputEdits&) = delete;
    FormulaInputEdits& operator=(const FormulaInputEdits&) = delete;

    // The sheets among `sheets` whose formulas over rows or columns read an edited cell.
    QList<int> staleSheets(const QList<int>& sheets) const;
    // The sheets among `sheets` with formulas over rows or columns, edited or not.
    QList<int> sheetsWithFormulas(const QList<int>& sheets) const;
    // Runs a recalculation of `sheets`: what it writes is no edit, and afterwards the
    // sheets are current.
    void recalculate(const QList<int>& sheets, const std::function<void()>& run);

    void workbookChanged(const WorkbookChange& change) override;
    void workbookDestroyed() override { m_book = nullptr; }

private:
    struct Edit {
        uint32_t sheet; // sheet id, stable when sheets move
        CellRange range;
        uint64_t when;
    };
    struct Input {
        uint32_t sheet;
        CellRange range;
    };
    // What the formulas over rows and columns of instance sheet `sheet` read, their slots
    // included; `readsFormulas` is set when an input holds a formula cell, whose value
    // follows edits elsewhere.
    std::vector<Input> inputsOf(int sheet, bool* readsFormulas) const;
    void squeeze();

    IdentModel& m_model;
    Workbook* m_book;
    std::vector<Edit> m_edits;
    std::map<uint32_t, uint64_t> m_recalculatedAt;
    uint64_t m_clock = 0;
    bool m_recalculating = false;
};
