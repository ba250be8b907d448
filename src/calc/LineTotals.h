#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <cstddef>
#include <utility>

class IdentModel;
class Prompter;
class Sheet;

// What totals entered under "Собрать уровни": a total cell that still holds the sum entered
// last time brings the own value it had then, not that sum, so running totals again (after
// a fill, a collect or "Пересчет") gives the same figures instead of adding them up anew.
class TotalsMemory {
public:
    double ownValue(int sheet, int row, int col, double current) const;
    void remember(int sheet, int row, int col, double own, double entered);
    void clear() { m_entries.clear(); }

private:
    static quint64 key(int sheet, int row, int col) {
        return (quint64(quint32(sheet)) << 42) | (quint64(quint32(row)) << 21) | quint32(col);
    }
    struct Entry {
        double own = 0;
        double entered = 0;
    };
    QHash<quint64, Entry> m_entries;
};

// Row and column totals of one instance sheet. Every body row and data column may carry a
// level (the "Уровень" slot); a total line receives the sum of the lines one level deeper
// that belong to it, from the deepest level up. Where a total stands is the table's setting
// (rows: 1 above, 2 below, 3 none; columns: 1 right, 2 left, 3 none).
class LineTotals {
public:
    // `memory` keeps the own values of totals between runs (a run of its own when null).
    LineTotals(IdentModel& model, Prompter& prompter, bool collectLevels,
               TotalsMemory* memory = nullptr);

    // Row totals; column totals are computed first.
    void CalcItogUD(int sheet);
    // Column totals.
    void CalcItogLR(int sheet);

    // Cells written since the last call.
    size_t takeWritten() { return std::exchange(m_written, 0); }

private:
    struct Axis;
    void run(Axis& axis, bool totalFirst);
    bool checkLevels(const Axis& axis, bool totalFirst);

    IdentModel& m_model;
    Prompter& m_prompter;
    bool m_collect; // "Собрать уровни": a total's own value joins the sum
    TotalsMemory m_runMemory;
    TotalsMemory& m_memory;
    QList<QString> m_told; // level messages already shown in this run
    size_t m_written = 0;
};
