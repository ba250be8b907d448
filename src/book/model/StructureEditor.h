#pragma once

#include "book/model/CellAddress.h"

#include <functional>

class RefTransform;
class Sheet;
class Workbook;

// Rows, columns and cells of a sheet inserted, deleted or moved. Formulas and validation
// conditions anywhere in the workbook are rewritten to keep pointing at the same data,
// and what hangs on the lines (sizes, breaks, merged ranges, objects) moves with them.
class StructureEditor {
public:
    explicit StructureEditor(Workbook& book) : m_book(book) {}

    // `count` rows (columns) inserted at `at`, or deleted from there.
    void shiftLines(int sheet, bool rows, int at, int count, bool insert);
    // The cells of `range` and those below it (`down`) or right of it pushed on (`insert`),
    // or pulled in over it.
    void shiftBand(int sheet, const CellRange& range, bool down, bool insert);
    void moveRange(int sheet, const CellRange& range, int rowOffset, int colOffset);

private:
    void applyTransform(Sheet& s, const RefTransform& t, const std::function<void()>& edit);
    void shiftLineProps(Sheet& s, bool rows, int at, int count);

    Workbook& m_book;
};
