#pragma once

#include "import/ImportColumns.h"

#include <QDialog>

class Prompter;
class QButtonGroup;
class QMenu;
class QPushButton;
class QRadioButton;
class TdmMSSQL;

// "Идентификация": which element one column of the import preview carries. A choice takes
// effect at once (asking before an element or a directory is taken from another column);
// an object or a cut needs its directory, chosen from the pop-up beside the item.
class TfmIdntImp : public QDialog {
    Q_OBJECT
public:
    TfmIdntImp(TdmMSSQL& dm, ImportColumns& columns, int col, bool objectsEnabled,
               Prompter& prompter, QWidget* parent = nullptr);

    QRadioButton* rgIdent[8] = {};
    QMenu* pmIdent = nullptr;
    QPushButton* bApply = nullptr;
    QPushButton* imCancel = nullptr;

private:
    void elementClicked(int element);
    void directoryChosen(int element, int position);
    // The radio group shows what the column carries now.
    void showCarried();

    ImportColumns& m_columns;
    int m_col;
    Prompter& m_prompter;
    QList<ImportColumns::Directory> m_directories;
    QButtonGroup* m_group = nullptr;
};
