#pragma once

#include "editor/EditorContext.h"

#include <functional>

struct CellFormat;

// The "Формат" menu, the formatting bar FrmTB and "Операции": each command is one undo
// step over the sheets of the edit group. The bar's buttons, the font and size boxes and
// the menu's ticks follow the active cell.
class FormatCommands : public EditorCommands {
public:
    explicit FormatCommands(EditorContext& ctx);

    void addTo(QMenu* form);
    QToolBar* buildBar();
    // sbMerge on the main tool bar, as "Объединить ячейки".
    void addMergeButton(QToolBar* bar);
    // The bar and the ticks for the active cell.
    void refresh();

private:
    void addAlignments(QMenu* form);
    void setSelectionFormat(const QString& text, const std::function<void(CellFormat&)>& change);
    void cellFormat();
    void lineSize(bool height);
    void digits(bool more);
    void border(const QString& kind);
    void fill();
    void fontDialog();
    void autoFit(bool rows);
    void merge(bool on);
    void operations();
    void wrap(bool on);

    QString m_border; // the border panel's last choice
};
