#pragma once

#include "directories/AggregationController.h"
#include "directories/DirectoryWindow.h"
#include "outline/ui/OutlineTreeController.h"

#include <memory>

class QAction;
class QLineEdit;
class QToolButton;

// The node tree of one aggregation directory with its code box. The window
// only wires its widgets to AggregationController and the outline engine.
class TfmKisAgr0 : public DirectoryWindow {
    Q_OBJECT
public:
    TfmKisAgr0(TdmMSSQL& dm, Prompter& prompter, int numAgr, const QString& caption,
               QWidget* parent = nullptr);
    ~TfmKisAgr0() override;

    static void run(TdmMSSQL& dm, Prompter& prompter, int numAgr, const QString& caption,
                    QWidget* parent = nullptr);

    AggregationController& controller() { return *m_controller; }
    OutlineTreeController<double>& tree() { return *m_tree; }

    OutlineTreeWidget* trvMaster = nullptr;
    QLineEdit* edKod = nullptr;
    QToolButton *sbAdd = nullptr, *sbDelete = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildCommands();
    void showCode();
    // Enter or Tab in the code box: false keeps the focus there.
    bool endCodeEdit();
    void leaveCodeBox();

    OutlineState& m_state;
    QAction *m_add = nullptr, *m_delete = nullptr, *m_export = nullptr, *m_import = nullptr;
    OutlineCommandSet m_commands;
    std::unique_ptr<OutlineTreeController<double>> m_tree;
    std::unique_ptr<AggregationController> m_controller;
    bool m_codeEntered = false;
};
