/*
 * A table view over an ElementRowSet. It keeps its current row and the set's current row in step
 * in both directions, limits cell editors to the column length and reopens a refused edit with the
 * text that was typed. A press on a data row records the drag start point and arms a drag. A move
 * past the drag threshold starts it, and a release or a double click disarms it. Drops from any
 * TMyDBGrid are reported through rowDropped as the source row and the target row instead of moving
 * anything, and a drop on the header gives target -1. SetupElementColumns builds the column list
 * and widths for the two kinds of table.
 */
#include "outline/ui/TMyDBGrid.h"

#include "outline/ElementRowSet.h"
#include "outline/ui/TableGridWidths.h"

#include <QApplication>
#include <QDrag>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

namespace {

// The payload holds the dragged row as decimal text. The drop handlers here take the row from the
// source grid's drag start point instead.
const QString kRowMime = QStringLiteral("application/x-zemrak-grid-row");

// Cell editors take no more characters than the column holds, and a refused
// entry comes back into the editor instead of being lost.
class LimitedDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The stored cell and text are used once, by the next setEditorData call for that cell.
    void offerAgain(const QModelIndex& index, const QString& typed) {
        m_again = index;
        m_typed = typed;
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // The limit applies only when the model is an ElementRowSet, the editor is a QLineEdit and
        // the column length is positive. A length of 0 leaves the editor's default limit.
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        const auto* rows = qobject_cast<const ElementRowSet*>(index.model());
        if (auto* line = qobject_cast<QLineEdit*>(editor); line && rows)
            if (const int length = rows->columnLength(index.column()); length > 0)
                line->setMaxLength(length);
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (line && m_again.isValid() && m_again == index) {
            line->setText(m_typed);
            // Cleared after one use, so later edits of the same cell show the stored value again.
            // The member is mutable because setEditorData is const.
            m_again = QPersistentModelIndex();
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

private:
    mutable QPersistentModelIndex m_again;
    QString m_typed;
};

} // namespace

TMyDBGrid::TMyDBGrid(QWidget* parent) : QTableView(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAcceptDrops(true);
    verticalHeader()->hide();
    // The header accepts drops and passes its events through eventFilter, which reports drops on
    // the title row.
    horizontalHeader()->setAcceptDrops(true);
    horizontalHeader()->installEventFilter(this);
    // AnyKeyPressed lets typing on a selected cell open its editor.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setItemDelegate(new LimitedDelegate(this));
}

void TMyDBGrid::setRowSet(ElementRowSet* rows) {
    // Passing the set already shown does nothing, so existing connections are not doubled.
    if (rows == m_rows)
        return;
    if (m_rows)
        disconnect(m_rows, nullptr, this, nullptr);
    m_rows = rows;
    setModel(rows);
    if (!rows)
        return;
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // Each direction acts only when the rows differ, which ends the loop. For example,
                // a click on row 4 while the set is on row 2 calls setCurrentRow(4). The set then
                // reports 4, the grid is already on 4, and nothing more happens.
                if (m_rows && current.isValid() && current.row() != m_rows->currentRow())
                    m_rows->setCurrentRow(current.row());
            });
    connect(rows, &ElementRowSet::currentRowChanged, this, [this](int row) {
        // Keeps the current column, or uses column 0 when there is none (column -1).
        if (row >= 0 && currentIndex().row() != row)
            setCurrentIndex(model()->index(row, std::max(0, currentIndex().column())));
    });
    connect(rows, &ElementRowSet::editRefused, this,
            [this](const QModelIndex& index, const QVariant& typed) {
                // The persistent index follows row moves until the queued call runs. If the row is
                // removed first, it becomes invalid and the retry is skipped.
                const QPersistentModelIndex cell(index);
                // After the refused editor has closed.
                QMetaObject::invokeMethod(
                    this,
                    [this, cell, typed] {
                        if (!cell.isValid() || !isEnabled())
                            return;
                        // The delegate installed in the constructor receives the typed text.
                        static_cast<LimitedDelegate*>(itemDelegate())
                            ->offerAgain(cell, typed.toString());
                        setCurrentIndex(cell);
                        // edit calls setEditorData, which finds the stored cell and puts the typed
                        // text into the new editor.
                        edit(cell);
                    },
                    Qt::QueuedConnection);
            });
    connect(rows, &QAbstractItemModel::modelReset, this, [this] {
        // After a reset the grid has no current index, so it is moved to the set's current row in
        // column 0.
        if (m_rows && m_rows->currentRow() >= 0)
            setCurrentIndex(model()->index(m_rows->currentRow(), 0));
    });
}

void TMyDBGrid::setReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    // The flag is kept even without a set, and passed on to a set when one is shown.
    if (m_rows)
        m_rows->setReadOnly(readOnly);
}

int TMyDBGrid::rowAtPoint(const QPoint& point) const {
    return rowAt(point.y());
}

void TMyDBGrid::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // Sent for every press, read-only or not, before any other handling.
    emit mouseDown(event->button(), p);
    if (m_readOnly)
        return;
    // Only a press on a data row moves the drag start point. A press elsewhere keeps the earlier
    // point.
    if (rowAtPoint(p) >= 0) {
        m_x = p.x();
        m_y = p.y();
    }
    QTableView::mousePressEvent(event);
    // Armed only after the base class has handled the press, and only for the left button on a
    // data row.
    m_armed = event->button() == Qt::LeftButton && rowAtPoint(p) >= 0;
    m_pressPos = p;
}

void TMyDBGrid::mouseMoveEvent(QMouseEvent* event) {
    // Manhattan distance against the platform threshold. For example, a press at (10,10) and a
    // move to (14,15) give 9.
    if (m_armed && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - m_pressPos).manhattanLength() >=
            QApplication::startDragDistance()) {
        m_armed = false;
        beginDrag();
        return;
    }
    // While armed, moves do not reach QTableView, so its own handling starts only after a drag
    // ends or when no drag is armed.
    if (!m_armed)
        QTableView::mouseMoveEvent(event);
}

void TMyDBGrid::mouseReleaseEvent(QMouseEvent* event) {
    m_armed = false;
    QTableView::mouseReleaseEvent(event);
}

void TMyDBGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    m_armed = false;
    if (m_readOnly)
        return;
    QTableView::mouseDoubleClickEvent(event);
    // Cleared again after the base handler, so the double click leaves no drag armed.
    m_armed = false;
}

// While a cell is typed into, only that cell stays selected: the rest of a highlighted
// row looks like the cell that takes the keys.
bool TMyDBGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    const bool opened = QTableView::edit(index, trigger, event);
    if (opened && selectionModel())
        selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    return opened;
}

void TMyDBGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    QTableView::closeEditor(editor, hint);
    // When the editor closes with no other editor open, the whole row of the current cell is
    // selected again. Moving straight into another cell's editor keeps the single-cell selection.
    if (state() != EditingState && selectionModel() && currentIndex().isValid())
        selectionModel()->select(currentIndex(),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TMyDBGrid::beginDrag() {
    auto* drag = new QDrag(this);
    auto* mime = new QMimeData;
    // With no recorded start point, dragStartY is -1 and rowAt gives -1.
    mime->setData(kRowMime, QByteArray::number(rowAt(dragStartY())));
    drag->setMimeData(mime);
    // exec runs until the drop ends. Drops on these grids set IgnoreAction, so rowDropped handlers
    // do any moving.
    drag->exec(Qt::MoveAction);
}

bool TMyDBGrid::acceptsFrom(QObject* source) const {
    // Any TMyDBGrid is accepted, this one included.
    return qobject_cast<TMyDBGrid*>(source) != nullptr;
}

void TMyDBGrid::dragEnterEvent(QDragEnterEvent* event) {
    if (acceptsFrom(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TMyDBGrid::dragMoveEvent(QDragMoveEvent* event) {
    if (acceptsFrom(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TMyDBGrid::dropEvent(QDropEvent* event) {
    auto* source = qobject_cast<TMyDBGrid*>(event->source());
    if (!source) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    // The source row comes from the source grid's recorded press. The target is -1 when the drop
    // lands below the rows.
    emit rowDropped(source->rowAt(source->dragStartY()), rowAtPoint(event->position().toPoint()));
}

// Drops on the title row arrive at the header.
bool TMyDBGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == horizontalHeader()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both event types.
            // Returning true keeps the header from handling them.
            auto* e = static_cast<QDragMoveEvent*>(event);
            if (acceptsFrom(e->source()))
                e->acceptProposedAction();
            else
                e->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            auto* source = qobject_cast<TMyDBGrid*>(e->source());
            // A drop from another source goes on to the header's own handling.
            if (!source)
                return false;
            e->setDropAction(Qt::IgnoreAction);
            e->accept();
            emit rowDropped(source->rowAt(source->dragStartY()), -1);
            return true;
        }
        default:
            break;
        }
    }
    return QTableView::eventFilter(watched, event);
}

void SetupElementColumns(ElementRowSet& rows, TMyDBGrid& grid, bool indicators) {
    const QFontMetrics fm(grid.font());
    // The width of twenty digits sizes the identifier column in both layouts.
    const int twenty = TableGridWidths::twentyDigits(fm);
    QList<ElementRowSet::Column> columns;
    if (!indicators) {
        const TableGridWidths widths = TableGridWidths::forWidth(grid.width(), twenty);
        columns = {{QStringLiteral("NameFolder"), QStringLiteral("Наименование"), widths.name},
                   {QStringLiteral("KodAlt"), QStringLiteral("Идентификатор"), widths.identifier}};
    } else {
        const int unit = fm.horizontalAdvance(QStringLiteral("Ед.измер."));
        const int ten = fm.horizontalAdvance(QStringLiteral("2222222222"));
        // The name column gets what is left. For example, a 600-pixel grid with twenty 140, unit
        // 60 and ten 70 gives 600 - 140 - 60 - 70 - 44 = 286.
        columns = {{QStringLiteral("NameFolder"), QStringLiteral("Наименование"),
                    grid.width() - twenty - unit - ten - 44},
                   {QStringLiteral("KodAlt"), QStringLiteral("Альт.код"), twenty},
                   {QStringLiteral("Eiz"), QStringLiteral("Ед.изм."),
                    fm.horizontalAdvance(QStringLiteral("Ед.изм.")) + 22},
                   {QStringLiteral("KodElmt"), QStringLiteral("Внутр.код"),
                    fm.horizontalAdvance(QStringLiteral("Внутр.код")) + 22}};
    }
    // The grid is attached first, and the widths are set after setColumns, so setColumnWidth
    // applies to the columns the model now has.
    if (grid.rowSet() != &rows)
        grid.setRowSet(&rows);
    rows.setColumns(columns);
    for (int i = 0; i < columns.size(); ++i)
        grid.setColumnWidth(i, std::max(columns[i].width, 16));
}
