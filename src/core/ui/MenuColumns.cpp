/*
 * Lays a menu's actions out in several columns inside one widget action. Each break is the index
 * at which a column after the first starts. m_starts holds those start indices, and m_rects caches
 * each entry's rectangle as built by ensureLayout(); the cache is cleared whenever an action, the
 * font or the style changes. Painting, hit testing and key moves all use that cache. While the
 * holder is the menu's active action, the event filter sends the menu's key presses to
 * keyPressEvent first.
 */
#include "core/ui/MenuColumns.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionMenuItem>
#include <QWidgetAction>

#include <algorithm>

MenuColumns::MenuColumns(QList<QAction*> actions, QList<int> breaks, QWidget* parent)
    : QWidget(parent), m_actions(std::move(actions)) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    m_starts << 0;
    // The breaks are sorted, and each is kept only when it lies past the last start and before the
    // end, which drops duplicates, 0 and out-of-range values. For example, breaks {5, 2, 2, 9}
    // with 8 actions give starts {0, 2, 5}.
    std::sort(breaks.begin(), breaks.end());
    for (int b : breaks)
        if (b > m_starts.last() && b < count())
            m_starts << b;
    for (QAction* a : m_actions)
        connect(a, &QAction::changed, this, [this] {
            m_rects.clear();
            updateGeometry();
            update();
        });
}

void MenuColumns::addTo(QMenu* menu, const QList<QAction*>& actions, const QList<int>& breaks) {
    const bool anyBreak = std::any_of(breaks.begin(), breaks.end(),
                                      [&](int b) { return b > 0 && b < actions.size(); });
    // Without a break inside 1..size-1 there is only one column, so the actions go in as ordinary
    // menu entries.
    if (!anyBreak) {
        menu->addActions(actions);
        return;
    }
    auto* holder = new QWidgetAction(menu);
    auto* columns = new MenuColumns(actions, breaks);
    // Actions that have no parent are given to the columns widget and are deleted with it.
    for (QAction* a : actions)
        if (!a->parent())
            a->setParent(columns);
    holder->setDefaultWidget(columns);
    menu->addAction(holder);
    // These two let eventFilter tell the key presses that belong to the columns.
    columns->m_menu = menu;
    columns->m_holder = holder;
    menu->installEventFilter(columns);
}

bool MenuColumns::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_menu && event->type() == QEvent::KeyPress &&
        m_menu->activeAction() == m_holder) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The event is accepted first, so that ignore() in keyPressEvent shows the key was not
        // used. Such a key then goes back to the menu accepted, as it arrived.
        key->accept();
        keyPressEvent(key);
        if (key->isAccepted())
            return true;
        key->accept(); // handed on to the menu as it came
    }
    return QWidget::eventFilter(watched, event);
}

int MenuColumns::columnEnd(int column) const {
    // The index one past the column's last entry.
    return column + 1 < columnCount() ? m_starts[column + 1] : count();
}

int MenuColumns::columnOf(int index) const {
    int column = 0;
    // A linear scan of the starts. With starts {0, 2, 5}, index 4 is in column 1 and index 5 is in
    // column 2.
    while (column + 1 < columnCount() && m_starts[column + 1] <= index)
        ++column;
    return column;
}

int MenuColumns::rowOf(int index) const {
    return index - m_starts[columnOf(index)];
}

int MenuColumns::entryAt(int column, int row) const {
    // The row is clamped to the column's last entry. Going from row 3 into a column of two entries
    // lands on that column's second entry.
    return std::min(m_starts[column] + row, columnEnd(column) - 1);
}

// Each entry is drawn as a plain, non-checkable item with no room for an icon or shortcut. It uses
// disabled colors when either the action or the widget is disabled, and it is selected when it is
// m_current.
void MenuColumns::initItemOption(QStyleOptionMenuItem* option, int index) const {
    option->initFrom(this);
    QAction* action = m_actions[index];
    option->menuItemType = QStyleOptionMenuItem::Normal;
    option->checkType = QStyleOptionMenuItem::NotCheckable;
    option->text = action->text();
    option->font = font();
    option->maxIconWidth = 0;
    option->reservedShortcutWidth = 0;
    option->menuRect = rect();
    option->state &= ~(QStyle::State_Selected | QStyle::State_Enabled);
    if (action->isEnabled() && isEnabled())
        option->state |= QStyle::State_Enabled;
    else
        option->palette.setCurrentColorGroup(QPalette::Disabled);
    if (index == m_current)
        option->state |= QStyle::State_Selected;
}

void MenuColumns::ensureLayout() const {
    // The layout is rebuilt only when the cache's size differs from count(), which clearing it
    // ensures.
    if (m_rects.size() == count())
        return;
    m_rects = QList<QRect>(count());
    int x = 0;
    int height = 0;
    // Each column is as wide as its widest entry, with its entries stacked from the top. Columns
    // sit side by side, and the widget is as tall as its tallest column. For example, column
    // widths 80 and 120 give a width of 200.
    for (int c = 0; c < columnCount(); ++c) {
        QList<QSize> sizes;
        int width = 0;
        for (int i = m_starts[c]; i < columnEnd(c); ++i) {
            QStyleOptionMenuItem option;
            initItemOption(&option, i);
            const QSize text = fontMetrics().size(Qt::TextShowMnemonic, option.text);
            sizes << style()->sizeFromContents(QStyle::CT_MenuItem, &option, text, this);
            width = std::max(width, sizes.last().width());
        }
        int y = 0;
        for (int i = m_starts[c]; i < columnEnd(c); ++i) {
            const int h = sizes[i - m_starts[c]].height();
            m_rects[i] = QRect(x, y, width, h);
            y += h;
        }
        x += width;
        height = std::max(height, y);
    }
    m_size = QSize(x, height);
}

QRect MenuColumns::itemRect(int index) {
    ensureLayout();
    // An out-of-range index gets an empty rectangle.
    return index >= 0 && index < count() ? m_rects[index] : QRect();
}

QSize MenuColumns::sizeHint() const {
    ensureLayout();
    return m_size;
}

int MenuColumns::indexAt(const QPoint& point) const {
    ensureLayout();
    for (int i = 0; i < count(); ++i)
        if (m_rects[i].contains(point))
            return i;
    return -1;
}

void MenuColumns::setCurrent(int index) {
    // Any out-of-range index becomes -1, meaning nothing is selected. A repaint happens only when
    // the selection really changes.
    const int next = index >= 0 && index < count() ? index : -1;
    if (next == m_current)
        return;
    m_current = next;
    update();
}

void MenuColumns::paintEvent(QPaintEvent*) {
    ensureLayout();
    QPainter painter(this);
    for (int i = 0; i < count(); ++i) {
        QStyleOptionMenuItem option;
        initItemOption(&option, i);
        option.rect = m_rects[i];
        style()->drawControl(QStyle::CE_MenuItem, &option, &painter, this);
    }
}

void MenuColumns::mouseMoveEvent(QMouseEvent* event) {
    setCurrent(indexAt(event->position().toPoint()));
}

void MenuColumns::mouseReleaseEvent(QMouseEvent* event) {
    const int index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index >= 0)
        activate(index);
}

void MenuColumns::leaveEvent(QEvent*) {
    setCurrent(-1);
}

void MenuColumns::focusInEvent(QFocusEvent* event) {
    // Gaining focus selects the first entry when none is selected, so keys have a place to start
    // from.
    if (m_current < 0 && count() > 0)
        setCurrent(0);
    QWidget::focusInEvent(event);
}

void MenuColumns::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // Fonts and styles change the sizes of entries, so the cached layout is dropped.
        m_rects.clear();
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

void MenuColumns::keyPressEvent(QKeyEvent* event) {
    if (count() == 0) {
        event->ignore();
        return;
    }
    // With nothing selected, the moves below count from entry 0.
    const int at = std::max(m_current, 0);
    const int column = columnOf(at);
    const int row = rowOf(at);
    const int first = m_starts[column];
    const int last = columnEnd(column) - 1;
    switch (event->key()) {
    // Up and Down go round within a column, as in a menu.
    case Qt::Key_Down:
        // With nothing selected, Down goes to the column's first entry; from the last entry it
        // wraps to the first.
        setCurrent(m_current < 0 || at == last ? first : at + 1);
        break;
    case Qt::Key_Up:
        setCurrent(m_current < 0 || at == first ? last : at - 1);
        break;
    // Beyond the outer columns the menu itself goes on (closing a sub-menu).
    case Qt::Key_Right:
        if (column + 1 >= columnCount()) {
            event->ignore();
            return;
        }
        // The row is kept across columns. entryAt moves a row that a shorter column lacks up to
        // that column's last entry.
        setCurrent(entryAt(column + 1, row));
        break;
    case Qt::Key_Left:
        if (column == 0) {
            event->ignore();
            return;
        }
        setCurrent(entryAt(column - 1, row));
        break;
    case Qt::Key_Home:
        setCurrent(0);
        break;
    case Qt::Key_End:
        setCurrent(count() - 1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // With nothing selected, m_current is -1 and activate() does nothing.
        activate(m_current);
        break;
    default:
        event->ignore();
        return;
    }
    event->accept();
}

void MenuColumns::activate(int index) {
    // Out-of-range indices and disabled actions are ignored.
    if (index < 0 || index >= count() || !m_actions[index]->isEnabled())
        return;
    QAction* action = m_actions[index];
    // The menus close first, so that a window the entry opens is not under them.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* menu = qobject_cast<QMenu*>(w))
            menu->close();
    action->trigger();
    // triggered is emitted after the action's own trigger().
    emit triggered(action);
}
