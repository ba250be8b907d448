/*
 * Sizes and places top-level windows and widens the columns of their item views to fit their
 * texts. manage attaches a Keeper to a window as an event filter; on the first Show the Keeper
 * restores the remembered geometry or computes a size from the least size, the size hint and a
 * share of the screen, then calls fitColumns. fitColumns resizes header sections, sums how much
 * width the views lack, and, when some is lacking, shifts width between the panes of horizontal
 * splitters. On each Hide after placement the geometry is stored under the window's key.
 */
#include "core/ui/WindowFit.h"

#include "core/DesktopMemory.h"
#include "help/HelpViewer.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTreeView>
#include <QWidget>

#include <algorithm>

namespace {

// Only tree and table views have a column header; other views get none and count as lacking
// nothing.
QHeaderView* columnHeader(QAbstractItemView* view) {
    if (auto* tree = qobject_cast<QTreeView*>(view))
        return tree->header();
    if (auto* table = qobject_cast<QTableView*>(view))
        return table->horizontalHeader();
    return nullptr;
}

// The width the view's texts want beyond what its viewport has.
int fitView(QAbstractItemView* view) {
    QHeaderView* header = columnHeader(view);
    if (!view->model() || !header)
        return 0; // lists wrap their texts
    int wanted = 0;
    const int count = header->count();
    for (int c = 0; c < count; ++c) {
        if (header->isSectionHidden(c))
            continue;
        // A column wants the wider of its contents and its header title; a hidden header
        // contributes nothing.
        const int text = std::max(view->sizeHintForColumn(c),
                                  header->isHidden() ? 0 : header->sectionSizeHint(c));
        // The last section stretches to the edge; the others get their texts' width.
        if (c < count - 1 || !header->stretchLastSection())
            header->resizeSection(c, std::max(text, header->minimumSectionSize()));
        wanted += text;
    }
    // Example: columns wanting 500 px in a 420 px viewport with the vertical bar hidden and its
    // hint 17 px give 500 − 420 + 17 = 97. When the bar is already visible the viewport width
    // excludes it, so nothing is added. When wanted is at most the room, the result is 0.
    const int room = view->viewport()->width();
    const int bar =
        view->verticalScrollBar()->isVisible() ? 0 : view->verticalScrollBar()->sizeHint().width();
    return std::max(0, wanted - room + (wanted > room ? bar : 0));
}

// Sums the lack of the pane itself, if it is a view, and of every descendant view that would be
// visible once the window is shown.
int lackingIn(QWidget* pane) {
    int lacking = 0;
    QList<QAbstractItemView*> views = pane->findChildren<QAbstractItemView*>();
    if (auto* view = qobject_cast<QAbstractItemView*>(pane))
        views.prepend(view);
    for (QAbstractItemView* view : views)
        if (view->isVisibleTo(pane->window()))
            lacking += fitView(view);
    return lacking;
}

// A pane of a splitter whose texts are cut takes the room from the widest pane that has
// room to spare.
void fitSplitters(QWidget* window) {
    for (QSplitter* splitter : window->findChildren<QSplitter*>()) {
        if (splitter->orientation() != Qt::Horizontal || !splitter->isVisibleTo(window))
            continue;
        QList<int> sizes = splitter->sizes();
        QList<int> lacking;
        for (int i = 0; i < splitter->count(); ++i)
            lacking << lackingIn(splitter->widget(i));
        int donor = -1;
        for (int i = 0; i < sizes.size(); ++i)
            if (lacking[i] == 0 && (donor < 0 || sizes[i] > sizes[donor]))
                donor = i;
        if (donor < 0)
            continue;
        int spare = sizes[donor] / 2;
        bool changed = false;
        for (int i = 0; i < sizes.size() && spare > 0; ++i) {
            const int given = std::min(lacking[i], spare);
            if (given <= 0)
                continue;
            sizes[i] += given;
            sizes[donor] -= given;
            spare -= given;
            changed = true;
        }
        if (changed) {
            splitter->setSizes(sizes);
            // Pending layout requests are flushed so the panes have their new widths before their
            // columns are refitted; the lack found in this second pass is not used.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            for (int i = 0; i < splitter->count(); ++i)
                lackingIn(splitter->widget(i));
        }
    }
}

// Parented to the window, so it is deleted with it. It watches only that window's Show and Hide
// events and never consumes them.
class Keeper : public QObject {
public:
    Keeper(QWidget* window, QSize least, double share)
        : QObject(window), m_window(window), m_least(least), m_share(share) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_window)
            return false;
        // Placement runs on the first Show only; later shows keep whatever size and place the
        // window has.
        if (event->type() == QEvent::Show && !m_placed) {
            m_placed = true;
            place();
        } else if (event->type() == QEvent::Hide && m_placed) {
            if (DesktopMemory* memory = DesktopMemory::current())
                memory->rememberPlace(key(), m_window->saveGeometry());
        }
        return false;
    }

private:
    // A window without a name of its own is known by its class.
    QString key() const {
        return m_window->objectName().isEmpty()
                   ? QString::fromLatin1(m_window->metaObject()->className())
                   : m_window->objectName();
    }

    // A remembered geometry that restores takes precedence over any computed size; only the
    // columns are refitted then.
    void place() {
        const QScreen* screen = m_window->screen();
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        // The 1024×768 area is used only when no screen at all is available.
        const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        DesktopMemory* memory = DesktopMemory::current();
        const QByteArray remembered = memory ? memory->place(key()) : QByteArray();
        if (!remembered.isEmpty() && m_window->restoreGeometry(remembered)) {
            WindowFit::fitColumns(m_window);
            return;
        }
        QSize size = m_least.expandedTo(m_window->sizeHint());
        // Example: a 1920×1040 area with share 0.85 asks for at least 1632×884. The frame is
        // subtracted so that the outer window, not just its client area, fits the area.
        if (m_share > 0)
            size =
                size.expandedTo(QSize(int(area.width() * m_share), int(area.height() * m_share)));
        const QSize frame = m_window->frameGeometry().size() - m_window->size();
        m_window->resize(size.boundedTo(area.size() - frame));
        // The layout takes the new size before the columns are measured against it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const int lacking = WindowFit::fitColumns(m_window);
        if (lacking > 0) {
            // The window is widened once by what the columns lack, but never beyond the area's
            // width minus the frame.
            m_window->resize(std::min(m_window->width() + lacking, area.width() - frame.width()),
                             m_window->height());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            WindowFit::fitColumns(m_window);
        }
        // Kept whole on its screen.
        QRect outer = m_window->frameGeometry();
        if (!area.contains(outer)) {
            outer.moveCenter(area.center());
            // The window is centred first, then its top-left is pulled back inside the area, so
            // the title bar stays reachable even when the window is larger than the area.
            outer.moveTopLeft(
                QPoint(std::max(outer.left(), area.left()), std::max(outer.top(), area.top())));
            m_window->move(outer.topLeft());
        }
    }

    QWidget* m_window;
    QSize m_least;
    double m_share;
    bool m_placed = false;
};

} // namespace

namespace WindowFit {

// Must be called before the window's first Show, since the Keeper places the window only on that
// event; the resize gives the window its least size until then.
void manage(QWidget* window, QSize least, double share) {
    window->resize(least);
    window->installEventFilter(new Keeper(window, least, share));
}

// Splitters are touched only when something is lacking; the value returned is the lack measured
// before they are adjusted.
int fitColumns(QWidget* window) {
    const int lacking = lackingIn(window);
    if (lacking > 0)
        fitSplitters(window);
    return lacking;
}

// Every help window opens at least at 900×600 and asks for 85% of its screen.
void manageHelpWindows() {
    HelpViewer::setWindowKeeper([](QWidget* window) { manage(window, QSize(900, 600), 0.85); });
}

} // namespace WindowFit
