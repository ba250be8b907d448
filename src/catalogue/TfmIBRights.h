/*
 * Declares the rights dialog. Its widget pointers are set in the constructor and owned by the
 * dialog through Qt parenting, and the controller it holds is built from the same database module
 * and prompter.
 */
#pragma once

#include "catalogue/IBRightsController.h"

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "Права пользователя": the administrator gives a server user one of two levels.
class TfmIBRights : public QDialog {
    Q_OBJECT
public:
    TfmIBRights(TdmMSSQL& dm, Prompter& prompter, QWidget* parent = nullptr);

    static void run(TdmMSSQL& dm, Prompter& prompter, QWidget* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void nameChanged();
    void nameLeft();
    void apply();

    // Built in the constructor's initializer list from dm and prompter.
    IBRightsController m_controller;
    QLineEdit* edName = nullptr;
    QGroupBox* rgRights = nullptr;
    QRadioButton* m_all = nullptr;
    QRadioButton* m_readOnly = nullptr;
    QPushButton* bOK = nullptr;
    QPushButton* bCancel = nullptr;
};
