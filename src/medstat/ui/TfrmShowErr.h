#pragma once

#include <QDialog>

class Prompter;
class QPlainTextEdit;
class QPushButton;

// "Ошибки": the health-ministry file control's error file, to read and print, not to edit.
class TfrmShowErr : public QDialog {
    Q_OBJECT
public:
    explicit TfrmShowErr(Prompter& prompter, QWidget* parent = nullptr);

    // The file's text; false (after the message) when it cannot be read.
    bool openFile(const QString& path);
    // Prints the text under the title "Ошибки.".
    void cmdPrintClick();

    QPlainTextEdit* redOut = nullptr;
    QPushButton* cmdPrint = nullptr;

private:
    Prompter& m_prompter;
};
