/*
 * Shows the objects directory as a grid over the "quElm" row set, with one membership column for
 * each attached aggregation directory; ObjectsController works on the same row set and does all
 * data changes, filtering and membership choices. The constructor wires grid editing, loads the
 * rows, and then binds the grid and sets column widths. updateControls recomputes button and menu
 * state after every command and every change of the current cell. A mouse-down on a membership
 * cell starts a half-second timer that shows the cell's node name as a tooltip if the cursor is
 * still over that cell. done cancels and closes the rows, and showModal reopens them, so the same
 * window can be shown again.
 */
#include "directories/TfmKisElm0.h"
#include "directories/DirectoryWindowParts.h"

#include "help/HelpContexts.h"
#include "core/Prompter.h"
#include "outline/ui/TMyDBGrid.h"
#include "core/db/TdmMSSQL.h"
#include "directories/TfmKisFilterAgr.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

// m_rows is declared before m_controller, so it is built first and the controller gets a live row
// set.
TfmKisElm0::TfmKisElm0(TdmMSSQL& dm, Prompter& prompter, const QString& caption, QWidget* parent)
    : DirectoryWindow(QStringLiteral("fmKisElm0"), HelpContexts::Objects, QSize(760, 520), parent),
      m_prompter(prompter), m_rows(dm.query(QStringLiteral("quElm"))),
      m_controller(dm, prompter, m_rows) {
    setWindowTitle(caption.trimmed());
    QVBoxLayout* layout = buildFrame();
    buildCommands();
    dgElm = new TMyDBGrid(this);
    dgElm->setObjectName(QStringLiteral("dgElm"));
    dgElm->setMouseTracking(true);
    layout->addWidget(dgElm, 1);
    addProgressBar();
    // Single-shot, so each mouse-down on a membership cell restarts the 500 ms wait.
    tmGetAgr = new QTimer(this);
    tmGetAgr->setObjectName(QStringLiteral("tmGetAgr"));
    tmGetAgr->setSingleShot(true);
    tmGetAgr->setInterval(500);

    m_controller.attachGridEditing();
    m_controller.setProtocolShower(DirectoryWindowParts::protocolShower(prompter, this));
    m_controller.setProgress(progressShower());
    // A failed load is reported; the grid is still bound and the window still opens.
    try {
        m_controller.load();
    } catch (const std::exception& e) {
        m_prompter.error(QString::fromUtf8(e.what()));
    }
    dgElm->setRowSet(&m_rows);
    applyColumns();

    connect(sbAdd, &QToolButton::clicked, this, [this] {
        m_controller.addObject();
        updateControls();
        dgElm->setFocus();
    });
    connect(sbDelete, &QToolButton::clicked, this, [this] {
        m_controller.deleteObject();
        updateControls();
    });
    connect(sbFindAgr, &QToolButton::clicked, this, [this] { chooseMembership(); });
    connect(sbDeleteFilter, &QToolButton::clicked, this, [this] {
        m_controller.removeFilter();
        updateControls();
    });
    // A header click on a membership column opens that directory's filter; other columns map to a
    // negative index and are ignored.
    connect(dgElm->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (ObjectsController::directoryOfColumn(column) >= 0)
            chooseFilter(ObjectsController::directoryOfColumn(column));
    });
    connect(dgElm, &TMyDBGrid::rowDropped, this,
            [this](int source, int target) { m_controller.moveObject(source, target); });
    connect(&m_rows, &ElementRowSet::dataChanged, this, [this] {
        // After the grid's edit has finished with the row.
        QTimer::singleShot(0, this, [this] {
            // The controls are refreshed only when followFilterAfterEdit returns true.
            if (m_controller.followFilterAfterEdit())
                updateControls();
        });
    });
    connect(dgElm, &TMyDBGrid::mouseDown, this, [this](Qt::MouseButton, const QPoint& point) {
        const QModelIndex index = dgElm->indexAt(point);
        if (index.isValid() && ObjectsController::directoryOfColumn(index.column()) >= 0) {
            // The cell is remembered so the timeout can check that the cursor has not moved.
            m_hintRow = index.row();
            m_hintColumn = index.column();
            tmGetAgr->start();
        }
    });
    connect(tmGetAgr, &QTimer::timeout, this, [this] {
        const QPoint at = dgElm->viewport()->mapFromGlobal(QCursor::pos());
        const QModelIndex index = dgElm->indexAt(at);
        // The stored cell always has a valid row and column, so an invalid index from a cursor off
        // the grid never matches.
        if (index.row() != m_hintRow || index.column() != m_hintColumn)
            return;
        const QString name = hintAt(m_hintRow, m_hintColumn);
        // An empty name shows no tooltip.
        if (!name.isEmpty())
            QToolTip::showText(QCursor::pos(), name, dgElm);
    });
    connect(dgElm->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { updateControls(); });
    dgElm->installEventFilter(this);
    updateControls();
}

TfmKisElm0::~TfmKisElm0() = default;

void TfmKisElm0::buildCommands() {
    sbAdd = toolButton(QStringLiteral("Добавить"), QStyle::SP_FileIcon);
    sbDelete = toolButton(QStringLiteral("Удалить"), QStyle::SP_TrashIcon);
    sbFindAgr = toolButton(QStringLiteral("Отбор независимого объекта"), QStyle::SP_DirLinkIcon);
    sbDeleteFilter = toolButton(QStringLiteral("Снять фильтр"), QStyle::SP_DialogResetButton);
    m_panel->addStretch(1);
    m_add = item(QStringLiteral("Добавить"), QKeySequence(Qt::CTRL | Qt::Key_A));
    m_delete = item(QStringLiteral("Удалить"), QKeySequence(Qt::CTRL | Qt::Key_D));
    m_findAgr = item(QStringLiteral("Независимый объект"));
    m_filter = item(QStringLiteral("Фильтр"));
    m_filter->setCheckable(true);
    addExchangeItems(m_export, m_import);
    addExitItem();
    connect(m_add, &QAction::triggered, this, [this] { sbAdd->click(); });
    connect(m_delete, &QAction::triggered, this, [this] { sbDelete->click(); });
    connect(m_findAgr, &QAction::triggered, this, [this] { chooseMembership(); });
    connect(m_filter, &QAction::triggered, this, [this] {
        if (m_controller.filter().isActive())
            sbDeleteFilter->click();
        else if (currentDirectory() >= 0)
            chooseFilter(currentDirectory());
        updateControls();
    });
    connect(m_export, &QAction::triggered, this, [this] { m_controller.exportObjects(); });
    connect(m_import, &QAction::triggered, this, [this] {
        m_controller.importObjects();
        updateControls();
    });
}

void TfmKisElm0::applyColumns() {
    const QFontMetrics fm = dgElm->fontMetrics();
    // Ten digits whole, with the cell's margins: codes that differ only at the end must
    // be told apart.
    const QAbstractItemView* grid = dgElm;
    // For example, with a focus margin of 1 px this gives 2*(1+1)+2 = 6, so if ten digits take 70
    // px, column 0 is 76 px unless its own size hint is larger.
    const int margins = 2 * (dgElm->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1) + 2;
    const int codeWidth = std::max(fm.horizontalAdvance(QStringLiteral("2222222222")) + margins,
                                   grid->sizeHintForColumn(0));
    dgElm->setColumnWidth(0, codeWidth);
    // The name column is at least 150 px.
    dgElm->setColumnWidth(1, std::max(150, grid->sizeHintForColumn(1)));
    // Each membership column is at least as wide as the code column, or wider if the directory's
    // name plus 8 px needs it.
    for (int j = 0; j < m_controller.attached().size(); ++j)
        dgElm->setColumnWidth(
            ObjectsController::membershipColumn(j),
            qMax(codeWidth, fm.horizontalAdvance(m_controller.attachedNames()[j]) + 8));
}

int TfmKisElm0::currentDirectory() const {
    // With no current cell the column is -1, which also gives a negative result, meaning no
    // membership column.
    return ObjectsController::directoryOfColumn(dgElm->currentIndex().column());
}

void TfmKisElm0::updateControls() {
    const bool any = !m_rows.isEmpty();
    dgElm->setEnabled(any);
    // If rows exist but no cell is current, column 1 of the row set's current row is selected, or
    // row 0 when currentRow is negative.
    if (any && !dgElm->currentIndex().isValid())
        dgElm->setCurrentIndex(m_rows.index(qMax(0, m_rows.currentRow()), 1));
    const bool filtered = m_controller.filter().isActive();
    const bool membership = currentDirectory() >= 0;
    // Adding and deleting are blocked while a row is being edited; each menu item follows its
    // button.
    sbDelete->setEnabled(any && !m_rows.editing());
    m_delete->setEnabled(sbDelete->isEnabled());
    sbAdd->setEnabled(!m_rows.editing());
    m_add->setEnabled(sbAdd->isEnabled());
    sbFindAgr->setEnabled(any && membership);
    m_findAgr->setEnabled(sbFindAgr->isEnabled());
    sbDeleteFilter->setEnabled(filtered);
    m_filter->setChecked(filtered);
    // The filter item can either set a filter from a membership column or remove an active filter;
    // its check mark shows whether a filter is active.
    m_filter->setEnabled(membership || filtered);
}

void TfmKisElm0::showModal() {
    try {
        // After done has closed the rows, they are reopened before the window is shown again.
        if (!m_rows.isOpen())
            m_controller.reopenAt({});
    } catch (const std::exception& e) {
        m_prompter.error(QString::fromUtf8(e.what()));
    }
    updateControls();
    exec();
}

void TfmKisElm0::done(int result) {
    // Any pending row edit is cancelled before the row set is closed.
    m_rows.cancel();
    m_rows.close();
    QDialog::done(result);
}

void TfmKisElm0::chooseFilter(int j) {
    const QString title = m_controller.attachedNames().value(j);
    // nodesOf receives the text for an empty directory; with no nodes, no dialog opens.
    const QList<AgrNode> nodes = m_controller.nodesOf(j, QStringLiteral("Справочник \"") + title +
                                                             QStringLiteral("\" пуст"));
    if (nodes.isEmpty())
        return;
    // key keeps kNone unless the dialog is accepted; a cancelled dialog returns before the filter
    // is touched.
    double key = ObjectFilter::kNone;
    QString name;
    if (!TfmKisFilterAgr::choose(title, nodes, key, name, this))
        return;
    m_controller.applyFilter(j, key, name);
    updateControls();
}

void TfmKisElm0::chooseMembership() {
    const int j = currentDirectory();
    // Nothing happens outside a membership column, on an empty list, or when the controller does
    // not allow membership changes.
    if (j < 0 || m_rows.isEmpty() || !m_controller.mayChangeMemberships())
        return;
    const QList<AgrNode> nodes = m_controller.nodesOf(j, QStringLiteral("Справочник пуст"));
    if (nodes.isEmpty())
        return;
    TfmKisSelectAgr dialog(m_controller.attachedNames().value(j), nodes, this);
    // The membership is set only on accept, but the controls are refreshed either way.
    if (dialog.exec() == QDialog::Accepted)
        m_controller.setMembership(j, dialog.chosenKey());
    updateControls();
}

QString TfmKisElm0::hintAt(int row, int column) {
    const int j = ObjectsController::directoryOfColumn(column);
    if (j < 0)
        return {};
    // The field name is built from the directory's id, for example attached()[j] = 7 reads field
    // KOD7 of that row.
    return m_controller.nodeName(
        j, m_rows.value(row, QStringLiteral("KOD%1").arg(m_controller.attached()[j])));
}

bool TfmKisElm0::eventFilter(QObject* watched, QEvent* event) {
    // Grid keys are handled only when no cell editor is open.
    if (watched == dgElm && event->type() == QEvent::KeyPress && !dgElm->cellEditing()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab)
            return true;
        // Down on the last row, or on an empty list, adds a new object.
        if (key->key() == Qt::Key_Down && (m_rows.isEmpty() || m_rows.isLast())) {
            sbAdd->click();
            return true;
        }
        // The current column is kept for Ctrl+Home and Ctrl+End, with column 0 when no cell is
        // current.
        const int column = qMax(0, dgElm->currentIndex().column());
        if (key->key() == Qt::Key_End && (key->modifiers() & Qt::ControlModifier)) {
            m_rows.last();
            dgElm->setCurrentIndex(m_rows.index(m_rows.currentRow(), column));
            return true;
        }
        if (key->key() == Qt::Key_Home && (key->modifiers() & Qt::ControlModifier)) {
            m_rows.first();
            dgElm->setCurrentIndex(m_rows.index(m_rows.currentRow(), column));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
