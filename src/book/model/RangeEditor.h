#pragma once

#include "book/model/CellAddress.h"

#include <QList>
#include <QString>

class Workbook;
struct CopyOptions;
enum class ClearWhat;

// Edits over a range of one sheet: clearing, copying (within a workbook or from another),
// sorting, finding and replacing. Cells are written through the workbook, so undo,
// recalculation and notification see every change.
class RangeEditor {
public:
    explicit RangeEditor(Workbook& book) : m_book(book) {}

    void clearRange(int sheet, const CellRange& range, ClearWhat what);
    void copyRange(const Workbook& from, int fromSheet, const CellRange& range, int toSheet,
                   int toRow, int toCol, const CopyOptions& options);
    void sortRange(int sheet, const CellRange& range, const QList<int>& keys);
    bool find(int sheet, const QString& what, int& row, int& col, bool matchCase,
              bool wholeCell) const;
    int replaceAll(int sheet, const QString& what, const QString& with, bool matchCase,
                   bool wholeCell);

private:
    Workbook& m_book;
};
