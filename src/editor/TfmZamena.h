/*
 * A dialog over a SupplierReplacement held by reference, so the replacement must outlive the
 * dialog; its public labels, combo box, check box and button are laid out by the constructor, and
 * CBZam's change and bApply's click go to the two private handlers.
 */
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class SupplierReplacement;

// "Замена поставщика": the item's current supplier against another of its offers.
class TfmZamena : public QDialog {
    Q_OBJECT
public:
    TfmZamena(SupplierReplacement& replacement, QWidget* parent = nullptr);

    QLabel* Lmed;
    QLabel* pnPost;
    QLabel* Lcena1;
    QLabel* Lsum1;
    QLabel* Ldef1;
    QComboBox* CBZam;
    QLabel* Lcena2;
    QLabel* Lsum2;
    QLabel* Ldef2;
    QLabel* Lproc;
    QLabel* Lotkl;
    QCheckBox* cbAll;
    QPushButton* bApply;

private:
    void CBZamChange();
    void bApplyClick();

    SupplierReplacement& m_replacement;
};
