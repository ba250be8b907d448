#pragma once

#include "exchange/JournalController.h"

#include <QDialog>

class QPushButton;
class QSpinBox;
class QTableWidget;

// "Журнал загрузок": the stores into the data funds, newest first, with "Отменить
// загрузку" for the chosen one, and how long the journal is kept. The commands are
// JournalController's; the window shows and wires.
class TfmJournal : public QDialog {
    Q_OBJECT
public:
    TfmJournal(TdmMSSQL& dm, Prompter& prompter, QWidget* parent = nullptr);

    // Reads the stores; false (said) when the journal cannot be shown.
    bool reload();
    // The store of the chosen line; 0 when none.
    qint64 chosenStore() const;
    void undoChosen();

private:
    void keepChanged();
    void purge();

    JournalController m_controller;
    std::vector<FundJournal::Store> m_stores;
    QTableWidget* m_list;
    QPushButton* m_undo;
    QSpinBox* m_keep;
};
