#pragma once

#include "book/view/SheetLayout.h"

#include <QList>
#include <QPalette>
#include <QRect>

class CellPainter;
class QFont;
class QPainter;
class Sheet;

// Draws the visible part of a sheet in layers: cells (fills, texts, borders, merged
// ranges), page breaks, the selection, charts and last the headings over them.
class SheetPainter {
public:
    SheetPainter(const Sheet& sheet, const QRect& viewport, const QPalette& palette)
        : m_sheet(sheet), m_viewport(viewport), m_palette(palette) {}

    void paintCells(QPainter& p, const SheetLayout& l, const QRect& area);
    void paintPageBreaks(QPainter& p, const SheetLayout& l, bool pageBreaksShown);
    void paintSelection(QPainter& p, const SheetLayout& l, const CellRange& sel, int activeRow,
                        int activeCol);
    void paintCharts(QPainter& p, const SheetLayout& l, int selectedChart,
                     const CellRange& chartDrag);
    void paintHeadings(QPainter& p, const SheetLayout& l, const CellRange& sel, const QFont& font);

private:
    void paintMerged(QPainter& p, const SheetLayout& l, CellPainter& cp);
    void paintRunIn(QPainter& p, const SheetLayout& l, CellPainter& cp,
                    const QList<CellRange>& merged);

    const Sheet& m_sheet;
    QRect m_viewport;
    QPalette m_palette;
};
