#pragma once

#include "directories/DirectoryWindow.h"
#include "outline/ElementOperations.h"
#include "outline/ElementRowSet.h"
#include "directories/IndicatorsController.h"
#include "outline/ui/OutlineTreeController.h"

#include <memory>

class QAction;
class QToolButton;
class TMyDBGrid;

// "Разделы показателей": the rubric tree and the indicators of one rubric. The
// window only wires its widgets to IndicatorsController.
class TfmKisPok0 : public DirectoryWindow {
    Q_OBJECT
public:
    TfmKisPok0(TdmMSSQL& dm, Prompter& prompter, QWidget* parent = nullptr);
    ~TfmKisPok0() override;

    // The command of the collections window: the window shown modally; the
    // outline code is in its rubric mode meanwhile.
    static void run(TdmMSSQL& dm, Prompter& prompter, QWidget* parent = nullptr);

    IndicatorsController& controller() { return *m_controller; }
    OutlineTreeController<int>& tree() { return *m_tree; }
    ElementRowSet& rows() { return m_rows; }

    OutlineTreeWidget* trvMaster = nullptr;
    TMyDBGrid* dgSlave = nullptr;

    void openRubric();
    void enterTree();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildCommands();
    void addByMode();
    void deleteByMode();
    void menuAboutToShow();

    TdmMSSQL& m_dm;
    Prompter& m_prompter;
    OutlineState& m_state;
    OutlineState::Catalogue m_catalogueBefore = OutlineState::Catalogue::Collections;
    QToolButton *sbAdd = nullptr, *sbDelete = nullptr, *sbAdds = nullptr, *sbDeletes = nullptr;
    QAction *m_add = nullptr, *m_delete = nullptr, *m_copy = nullptr, *m_paste = nullptr;
    QAction *m_export = nullptr, *m_import = nullptr;
    OutlineCommandSet m_treeCommands;
    ElementCommandSet m_elementCommands;
    std::unique_ptr<OutlineTreeController<int>> m_tree;
    ElementRowSet m_rows;
    ElementOperations m_elements;
    std::unique_ptr<IndicatorsController> m_controller;
};
