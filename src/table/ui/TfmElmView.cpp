/*
 * Shows the objects directory, held by an ObjectPicking, in a read-only grid with code, name, and
 * one column per attached aggregation directory. Every path that reads the list (load,
 * filterColumn, sbDeleteFilterClick, SBrefrClick) runs its work through read(). read() turns a
 * DbError into an error message and a false result. Only on success does fill rebuild the grid,
 * putting the cursor back on the object that was current before. SBtableClick maps the selected
 * grid rows back to entries through m_picking.chosen and hands them to transfer.
 */
#include "table/ui/TfmElmView.h"

#include "core/db/DbError.h"
#include "help/HelpContexts.h"
#include "core/Helpers.h"
#include "core/Prompter.h"
#include "directories/TfmKisFilterAgr.h"

#include <QHeaderView>
#include <QTableWidget>

TfmElmView::TfmElmView(TdmMSSQL& dm, Prompter& prompter, QWidget* parent)
    : PickerDialog(HelpContexts::ObjectsPicker, "fmElmView",
                   QStringLiteral("Просмотр подчиненных объектов"), parent),
      dgElm(new QTableWidget(this)), m_prompter(prompter), m_picking(dm) {
    sbDeleteFilter = addCommand("sbDeleteFilter", QStringLiteral("Снять фильтр"));
    SBrefr = addCommand("SBrefr", QStringLiteral("Обновить справочник из базы данных"));
    dgElm->setObjectName(QStringLiteral("dgElm"));
    // Whole rows are selected, and Ctrl or Shift extend the selection, so several objects can be
    // picked at once.
    dgElm->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgElm->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dgElm->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgElm->verticalHeader()->setVisible(false);
    layOut({{dgElm, 1}}, 720, 480);

    connect(sbDeleteFilter, &QAction::triggered, this, &TfmElmView::sbDeleteFilterClick);
    connect(SBrefr, &QAction::triggered, this, &TfmElmView::SBrefrClick);
    connect(SBtable, &QAction::triggered, this, &TfmElmView::SBtableClick);
    connect(dgElm->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TfmElmView::filterColumn);
    // The list is read once, at construction, so the grid is filled before the first showing.
    load();
}

bool TfmElmView::read(const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (const DbError& e) {
        m_prompter.error(QStringLiteral("Не удалось прочитать справочник объектов\r\n") +
                         e.message());
        return false;
    }
}

void TfmElmView::load() {
    // A failed read returns before fill, so the grid stays as it was.
    if (!read([this] { m_picking.load(); }))
        return;
    fill(0);
    if (m_picking.rows().isEmpty())
        m_prompter.info(QStringLiteral("Справочник пуст"));
}

void TfmElmView::filterColumn(int col) {
    // Columns 0 and 1 hold code and name, and attached directory j sits in column j + 2. For
    // example, a click on column 3 gives j = 1. Clicks on code, name, or a column past the
    // attached ones do nothing.
    const int j = col - 2;
    if (j < 0 || j >= m_picking.attached().size())
        return;
    const QList<AgrNode> nodes = m_picking.nodesOf(j);
    if (nodes.isEmpty()) {
        m_prompter.info(QStringLiteral("Справочник пуст"));
        return;
    }
    double key = ObjectFilter::kNone;
    QString name;
    // A false result means the user left the dialog without choosing, so neither the filter nor
    // the grid changes.
    if (!TfmKisFilterAgr::choose(m_picking.directoryName(j), nodes, key, name, this))
        return;
    // The current code is taken before the read, because fill clears the grid and needs the code
    // to find the same object again.
    const double current = currentCode();
    if (read([&] { m_picking.filterBy(j, key, name); }))
        fill(current);
}

void TfmElmView::sbDeleteFilterClick() {
    const double current = currentCode();
    if (read([this] { m_picking.removeFilter(); }))
        fill(current);
}

void TfmElmView::SBrefrClick() {
    const double current = currentCode();
    if (read([this] { m_picking.reread(); }))
        fill(current);
}

void TfmElmView::SBtableClick() {
    QList<int> rows;
    for (const QModelIndex& index : dgElm->selectionModel()->selectedRows())
        rows << index.row();
    const QList<PickedEntry> chosen = m_picking.chosen(rows);
    // An empty selection, or one that maps to no entries, gets the no-objects notice instead of a
    // transfer.
    if (chosen.isEmpty()) {
        m_prompter.info(ObjectPicking::noObjects());
        return;
    }
    transfer(chosen);
}

void TfmElmView::done(int result) {
    // The selection is dropped on close, so the next showing starts with nothing picked.
    dgElm->clearSelection();
    QDialog::done(result);
}

void TfmElmView::fill(double current) {
    const int n = int(m_picking.attached().size());
    QStringList titles{QStringLiteral("Код"), QStringLiteral("Наименование")};
    for (int j = 0; j < n; ++j)
        titles << m_picking.columnTitle(j);
    dgElm->clear();
    dgElm->setColumnCount(int(titles.size()));
    dgElm->setHorizontalHeaderLabels(titles);
    const QList<ObjectPicking::Row>& rows = m_picking.rows();
    dgElm->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        dgElm->setItem(r, 0, new QTableWidgetItem(CodeText(rows[r].code)));
        dgElm->setItem(r, 1, new QTableWidgetItem(rows[r].name));
        for (int j = 0; j < n; ++j)
            dgElm->setItem(r, 2 + j, new QTableWidgetItem(m_picking.membershipText(r, j)));
    }
    // A code not found in the new rows gives a negative index, which std::max turns into row 0.
    const int at = std::max(0, m_picking.indexOf(current));
    if (!rows.isEmpty())
        dgElm->setCurrentCell(at, 1, QItemSelectionModel::NoUpdate);
    dgElm->clearSelection();
    const bool any = !rows.isEmpty();
    // Transfer is enabled whenever rows exist, even with nothing selected; SBtableClick handles
    // the empty case.
    SBtable->setEnabled(any);
    sbDeleteFilter->setEnabled(m_picking.filter().isActive());
}

double TfmElmView::currentCode() const {
    const int r = dgElm->currentRow();
    // With no current row, or one past the list, the code is 0.
    return r >= 0 && r < m_picking.rows().size() ? m_picking.rows()[r].code : 0;
}
