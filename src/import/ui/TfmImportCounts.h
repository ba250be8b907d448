#pragma once

#include <QDialog>

class Prompter;
class QLineEdit;
class QPushButton;
class TBook;
class Workbook;

// "Импорт данных" for another program's workbook that becomes a new table: the counts of
// title and header rows are typed beside the file itself, so the user can count them.
class TfmImportCounts : public QDialog {
    Q_OBJECT
public:
    TfmImportCounts(Workbook& file, Prompter& prompter, QWidget* parent = nullptr);

    // Shows the window; false when cancelled.
    bool ask(int* titleRows, int* headerRows);

    TBook* BookR = nullptr;
    QLineEdit* edNZag = nullptr;
    QLineEdit* edNShp = nullptr;
    QPushButton* bReady = nullptr;

    void bReadyClick();

private:
    Prompter& m_prompter;
    int m_titleRows = 0;
    int m_headerRows = 0;
};
