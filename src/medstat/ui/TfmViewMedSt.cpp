/*
 * Shows the MEDSTAT.DBF table in a grid. A DbfGridModel over the caller's DbfTable supplies the
 * rows, and the dialog owns the model.
 */
#include "medstat/ui/TfmViewMedSt.h"

#include "medstat/ui/DbfGridModel.h"
#include "help/HelpContexts.h"
#include "help/HelpKey.h"

#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

TfmViewMedSt::TfmViewMedSt(DbfTable& table, Prompter& prompter, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Просмотр (редактирование) файла MEDSTAT.DBF"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    dgMedSt = new QTableView(this);
    dgMedSt->setObjectName(QStringLiteral("dgMedSt"));
    dsMedSt = new DbfGridModel(table, prompter, this);
    dgMedSt->setModel(dsMedSt);
    // Sized once at construction, to the content the model has at that point.
    dgMedSt->resizeColumnsToContents();
    layout->addWidget(dgMedSt);
    resize(900, 500);
    SetHelpContext(this, HelpContexts::MedstatViewer);
}
