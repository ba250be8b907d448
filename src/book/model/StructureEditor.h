#pragma once

#include "CellAddress.h"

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

    void insertRows(int sheet, int at, int count);
    void deleteRows(int sheet, int at, int count);
    void insertCols(int sheet, int at, int count);
    void deleteCols(int sheet, int at, int count);
    void insertCells(int sheet, const CellRange& range, bool shiftDown);
    void deleteCells(int sheet, const CellRange& range, bool shiftUp);
    void moveRange(int sheet, const CellRange& range, int rowOffset, int colOffset);

private:
    void applyTransform(Sheet& s, const RefTransform& t, const std::function<void()>& edit);
    void shiftLineProps(Sheet& s, bool rows, int at, int count);

    Workbook& m_book;
};
