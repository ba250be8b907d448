#pragma once

#include "table/pick/NodeMarks.h"
#include "table/ui/PickerDialog.h"

#include <functional>

class Prompter;
class QAction;
class QProgressBar;
class QTreeWidget;
class QTreeWidgetItem;
class TdmMSSQL;

// "Справочник объектов": the node tree of one aggregation directory with marks. A mark
// on an opened branch marks what is shown of it; "Перенести в таблицу" hands the
// marked nodes with their relative depths to the editor.
class TfmAgrView : public PickerDialog {
    Q_OBJECT
public:
    TfmAgrView(TdmMSSQL& dm, Prompter& prompter, QWidget* parent = nullptr);

    // Before every showing: the caption, and the tree of directory n unless it is loaded.
    void activate(int numAgr, const QString& caption);
    // SBrefr: the directory read afresh.
    void reload();
    // Space or a right click on node i (tree order).
    void toggleNode(int i);
    void SBtree1Click();
    void SBtree2Click();
    void sbKodClick(bool withCodes);
    void SBtableClick();
    const NodeMarks& marks() const { return m_marks; }
    QTreeWidgetItem* item(int i) const { return m_items.value(i); }

    QTreeWidget* TrvMaster;
    QAction* SBtree1;
    QAction* SBtree2;
    QAction* sbKod;
    QAction* SBrefr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void buildTree();
    void showTexts();
    void showMarks();
    void updateCommands();
    int indexOf(QTreeWidgetItem* item) const;

    TdmMSSQL& m_dm;
    Prompter& m_prompter;
    QProgressBar* pbKod;
    NodeMarks m_marks;
    QList<QTreeWidgetItem*> m_items;
    bool m_loaded = false;
};
