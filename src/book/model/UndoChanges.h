#pragma once

#include "book/model/Cell.h"
#include "book/model/CellAddress.h"
#include "book/model/CellKeySet.h"
#include "book/model/PrintSettings.h"
#include "book/model/Sheet.h"
#include "book/model/SheetObjects.h"
#include "book/model/SheetOptions.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class Workbook;

// One recorded change inside an undo step.
class UndoChange {
public:
    virtual ~UndoChange() = default;
    virtual void undo(Workbook& book) = 0;
    virtual void redo(Workbook& book) = 0;
    virtual size_t bytes() const = 0;
    // Takes the state after the change, once: later edits of the same step may move it.
    void finish(Workbook& book) {
        if (!m_finished)
            close(book);
        m_finished = true;
    }

protected:
    virtual void close(Workbook&) {}

private:
    bool m_finished = false;
};

// Something outside the workbook that a step changed along with it (a link kept in a
// database): taken back and made again by the caller's own functions.
class OutsideChange : public UndoChange {
public:
    OutsideChange(std::function<void()> undo, std::function<void()> redo)
        : m_undo(std::move(undo)), m_redo(std::move(redo)) {}
    void undo(Workbook&) override { m_undo(); }
    void redo(Workbook&) override { m_redo(); }
    size_t bytes() const override { return sizeof(*this); }

private:
    std::function<void()> m_undo;
    std::function<void()> m_redo;
};

// Cells written: what each held before and after (content and format).
class CellsChange : public UndoChange {
public:
    ~CellsChange() override;
    void add(const Sheet& sheet, int row, int col);
    void undo(Workbook& book) override;
    void redo(Workbook& book) override;

protected:
    void close(Workbook& book) override;

public:
    size_t bytes() const override;

private:
    struct Entry {
        uint32_t sheet;
        int32_t row;
        int32_t col;
        Cell before;
        Cell after;
    };
    void put(Workbook& book, bool after);
    // Whether the cell is noted, while there are few entries and no key set yet.
    bool hasFew(uint32_t sheetId, int row, int col) const;
    // In blocks of at most a thousand notes: a step of many thousand cells fills block
    // after block instead of copying every note into fresh memory at each doubling.
    std::vector<std::vector<Entry>> m_blocks;
    size_t m_count = 0;
    // Only while recording a large change; a pointer keeps small steps small.
    std::unique_ptr<CellKeySet> m_keys;
};

// Everything of a sheet except its cells.
struct SheetProps {
    QString name;
    int maxRow = 0, maxCol = 0;
    std::vector<LineProps> rowProps, colProps;
    int defaultRowHeight = 0, defaultColWidth = 0;
    SheetOptions options;
    CellFont defaultFont;
    PrintSettings print;
    QList<int> rowBreaks, colBreaks;
    QList<CellRange> merged;
    std::vector<DropDownObject> objects;
    int nextObjectId = 1;
    std::vector<ChartObject> charts;
    std::vector<ValidationRule> rules;
    CellBases bases;

    static SheetProps of(const Sheet& sheet);
    void applyTo(Sheet& sheet) const;
    size_t bytes() const;
};

// Row and column properties, options, print settings, objects or rules of one sheet.
class SheetChange : public UndoChange {
public:
    explicit SheetChange(const Sheet& sheet);
    uint32_t sheetId() const { return m_sheet; }
    void undo(Workbook& book) override;
    void redo(Workbook& book) override;

protected:
    void close(Workbook& book) override;

public:
    size_t bytes() const override;

private:
    uint32_t m_sheet;
    SheetProps m_before, m_after;
};

// Rows, columns or a band of cells inserted: taken back by deleting them again.
class InsertChange : public UndoChange {
public:
    InsertChange(uint32_t sheet, bool rows, const CellRange& band, bool whole);
    void undo(Workbook& book) override;
    void redo(Workbook& book) override;
    size_t bytes() const override { return sizeof(*this); }

private:
    void replay(Workbook& book, bool insert);

    uint32_t m_sheet;
    bool m_rows;
    CellRange m_band;
    bool m_whole;
};

// Rows or columns deleted, kept as what the deletion changed: the cells of the deleted
// lines, every formula elsewhere whose references moved (or became #REF!), the sheet's
// properties and the validation rules of the other sheets. Taken back by inserting the
// lines again and putting those back; made again by deleting the lines again.
class DeleteLinesChange : public UndoChange {
public:
    DeleteLinesChange(Workbook& book, const Sheet& sheet, bool rows, int at, int count);
    // A formula cell the deletion is about to rewrite, at its place before the deletion.
    void noteFormula(const Sheet& sheet, int row, int col) { m_cells.add(sheet, row, col); }
    void undo(Workbook& book) override;
    void redo(Workbook& book) override;
    size_t bytes() const override;

private:
    uint32_t m_sheet;
    bool m_rows;
    int m_at;
    int m_count;
    CellsChange m_cells; // only its "before" side is used
    SheetProps m_props;
    std::vector<std::pair<uint32_t, SheetProps>> m_others; // sheets with validation rules
};

// The whole workbook before and after: for edits that lose data elsewhere or change the
// list of sheets.
class SnapshotChange : public UndoChange {
public:
    explicit SnapshotChange(Workbook& book);
    ~SnapshotChange() override;
    void undo(Workbook& book) override;
    void redo(Workbook& book) override;

protected:
    void close(Workbook& book) override;

public:
    size_t bytes() const override;

private:
    struct SheetState {
        uint32_t id = 0;
        SheetProps props;
        struct Placed {
            int32_t row, col;
            Cell cell;
        };
        std::vector<Placed> cells;
    };
    struct BookState {
        std::vector<SheetState> sheets;
        int active = 1;
        bool showTabs = true;
        void release();
    };
    static BookState take(Workbook& book);
    static void restore(Workbook& book, const BookState& state);
    BookState m_before, m_after;
};
