#pragma once

#include "table/pick/ObjectPicking.h"
#include "table/ui/PickerDialog.h"

#include <functional>

class Prompter;
class QAction;
class QTableWidget;
class TdmMSSQL;

// "Просмотр подчиненных объектов": the objects directory as a multi-select grid with a
// column per attached aggregation directory; a click on such a column's title filters
// the list by one of its nodes. "Перенести в таблицу" hands the selected objects to the
// editor in list order.
class TfmElmView : public PickerDialog {
    Q_OBJECT
public:
    TfmElmView(TdmMSSQL& dm, Prompter& prompter, QWidget* parent = nullptr);

    // The directory and its attached directories read afresh, unfiltered.
    void load();
    // A click on the title of grid column `col`: the filter dialog for its directory.
    void filterColumn(int col);
    void sbDeleteFilterClick();
    // SBrefr: the list read again, the current object kept.
    void SBrefrClick();
    void SBtableClick();
    const ObjectPicking& picking() const { return m_picking; }

    QTableWidget* dgElm;
    QAction* sbDeleteFilter;
    QAction* SBrefr;

protected:
    void done(int result) override;

private:
    // Runs a read of the list; a database error is told and leaves the grid as it was.
    bool read(const std::function<void()>& work);
    void fill(double current);
    double currentCode() const;

    Prompter& m_prompter;
    ObjectPicking m_picking;
};
