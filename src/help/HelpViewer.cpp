/*
 * Shows help in one window shared by the process: a QTextBrowser over its own HelpLibrary, a
 * contents tree and a search tab, and back, forward and home buttons. The static show functions
 * create the window on first use or reuse the one the QPointer still holds, move it under an
 * active modal window, and open a target. open skips a target already shown. followSource runs
 * after each source or history change, so the tree selection and window title follow clicks on the
 * tree, search hits, links and history alike.
 */
#include "help/HelpViewer.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QPointer<HelpViewer>& theViewer() {
    // The QPointer clears itself when the window is deleted on close, so the next show builds a
    // new window.
    static QPointer<HelpViewer> viewer;
    return viewer;
}

const int targetRole = Qt::UserRole;

std::function<void(QWidget*)>& windowKeeper() {
    // When set, the keeper is called on each new window before its contents are built; when unset,
    // nothing is called.
    static std::function<void(QWidget*)> keeper;
    return keeper;
}

} // namespace

void HelpViewer::setWindowKeeper(std::function<void(QWidget*)> keeper) {
    windowKeeper() = std::move(keeper);
}

HelpViewer::HelpViewer(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(QStringLiteral("Помощь"));
    setAttribute(Qt::WA_DeleteOnClose);

    m_back = new QToolButton;
    m_back->setObjectName(QStringLiteral("SBback"));
    m_back->setText(QStringLiteral("Назад"));
    m_back->setEnabled(false);
    m_forward = new QToolButton;
    m_forward->setObjectName(QStringLiteral("SBforward"));
    m_forward->setText(QStringLiteral("Вперёд"));
    m_forward->setEnabled(false);
    auto* home = new QToolButton;
    home->setText(QStringLiteral("Начало"));
    auto* bar = new QHBoxLayout;
    bar->addWidget(m_back);
    bar->addWidget(m_forward);
    bar->addWidget(home);
    bar->addStretch();

    m_contents = new QTreeWidget;
    m_contents->setObjectName(QStringLiteral("tvContents"));
    m_contents->setHeaderHidden(true);
    m_searchEdit = new QLineEdit;
    m_searchEdit->setObjectName(QStringLiteral("edSearch"));
    m_searchEdit->setPlaceholderText(QStringLiteral("Слова для поиска"));
    auto* find = new QPushButton(QStringLiteral("Найти"));
    m_resultList = new QListWidget;
    m_resultList->setObjectName(QStringLiteral("lbResults"));
    m_resultList->setWordWrap(true);
    auto* searchPage = new QWidget;
    auto* searchBox = new QVBoxLayout(searchPage);
    auto* searchLine = new QHBoxLayout;
    searchLine->addWidget(m_searchEdit);
    searchLine->addWidget(find);
    searchBox->addLayout(searchLine);
    searchBox->addWidget(m_resultList);
    auto* tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("pcLeft"));
    tabs->addTab(m_contents, QStringLiteral("Содержание"));
    tabs->addTab(searchPage, QStringLiteral("Поиск"));

    m_browser = new QTextBrowser;
    m_browser->setObjectName(QStringLiteral("tbPage"));
    m_browser->setOpenExternalLinks(true);
    auto* split = new QSplitter;
    split->addWidget(tabs);
    split->addWidget(m_browser);
    split->setStretchFactor(1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(split);
    resize(1280, 760); // the screenshots in the pages are up to 980 pixels wide
    split->setSizes({260, 1020});
    if (windowKeeper())
        windowKeeper()(this);

    buildContents();
    connect(m_back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    // The back and forward buttons stay enabled exactly as far as the browser's history allows.
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QWidget::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QWidget::setEnabled);
    // A jump inside the page changes no source, but it changes the history.
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this] { followSource(); });
    connect(m_browser, &QTextBrowser::historyChanged, this, [this] { followSource(); });
    connect(home, &QToolButton::clicked, this, [this] {
        if (!m_library.contents().isEmpty())
            open(m_library.contents().first());
    });
    connect(m_contents, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { open(item->data(0, targetRole).toString()); });
    connect(m_contents, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { open(item->data(0, targetRole).toString()); });
    // With no hits nothing is opened, and the result list shows its placeholder.
    auto runSearch = [this] {
        search(m_searchEdit->text());
        if (!m_hits.isEmpty())
            open(m_hits.first().target);
    };
    connect(m_searchEdit, &QLineEdit::returnPressed, this, runSearch);
    connect(find, &QPushButton::clicked, this, runSearch);
    // The placeholder row lies beyond m_hits, so selecting it opens nothing.
    connect(m_resultList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row < m_hits.size())
            open(m_hits[row].target);
    });
    // Closed as the program's other windows are: Escape anywhere in it.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

void HelpViewer::buildContents() {
    for (const QString& file : m_library.contents()) {
        const HelpPage* p = m_library.page(file);
        // p is never null here: readContents keeps only file names whose pages were loaded.
        auto* item = new QTreeWidgetItem(m_contents, {p->title});
        item->setData(0, targetRole, file);
        for (const HelpSection& s : p->sections) {
            // The lead section and any <h2> without an id get no tree item.
            if (s.anchor.isEmpty())
                continue;
            auto* sub = new QTreeWidgetItem(item, {s.title});
            sub->setData(0, targetRole, file + QLatin1Char('#') + s.anchor);
        }
    }
}

HelpViewer* HelpViewer::current() {
    return theViewer();
}

HelpViewer* HelpViewer::showTarget(const QString& target, QWidget* from) {
    // A window opened beside a modal one must belong to it, or the modal one blocks it.
    QWidget* owner = QApplication::activeModalWidget();
    // With no modal window the caller's top-level window owns the viewer; with neither, it has no
    // parent.
    if (!owner && from)
        owner = from->window();
    QPointer<HelpViewer>& viewer = theViewer();
    // An existing viewer is moved only while a modal window is active, and it stays a separate
    // window when reparented.
    if (!viewer)
        viewer = new HelpViewer(owner);
    else if (QApplication::activeModalWidget() && viewer->parentWidget() != owner)
        viewer->setParent(owner, Qt::Window);
    viewer->open(target);
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
    return viewer;
}

HelpViewer* HelpViewer::showContext(int context, QWidget* from) {
    // A fresh HelpLibrary is read on each call. A context without an entry, 0 included, falls back
    // to the first contents page. With empty contents the target is empty, and the window is shown
    // without opening anything.
    HelpLibrary library;
    const QString target = library.target(context);
    return showTarget(target.isEmpty() && !library.contents().isEmpty() ? library.contents().first()
                                                                        : target,
                      from);
}

HelpViewer* HelpViewer::showContents(QWidget* from) {
    HelpLibrary library;
    // value(0) gives an empty target when the contents are empty.
    return showTarget(library.contents().value(0), from);
}

void HelpViewer::open(const QString& target) {
    // Skipping the page already shown avoids a reload and a duplicate history entry.
    if (target.isEmpty() || target == currentTarget())
        return;
    m_browser->setSource(m_library.url(target));
}

QString HelpViewer::currentTarget() const {
    const QUrl u = m_browser->source();
    if (u.isEmpty())
        return {};
    // Only the URL's file name is kept, so the result compares equal to targets as the library
    // writes them.
    const QString file = u.fileName();
    return u.hasFragment() ? file + QLatin1Char('#') + u.fragment() : file;
}

void HelpViewer::search(const QString& words) {
    m_searchEdit->setText(words);
    m_hits = m_library.search(words);
    // Blocked so that clearing and refilling the list cannot fire currentRowChanged and open
    // pages.
    const QSignalBlocker quiet(m_resultList);
    m_resultList->clear();
    for (const HelpHit& hit : m_hits) {
        auto* item = new QListWidgetItem(hit.title + QLatin1Char('\n') + hit.snippet);
        item->setToolTip(hit.snippet);
        m_resultList->addItem(item);
    }
    if (m_hits.isEmpty())
        m_resultList->addItem(QStringLiteral("Ничего не найдено"));
}

// The contents follow the page shown, whichever way it was reached.
void HelpViewer::followSource() {
    const QString target = currentTarget();
    const QString file = target.section(QLatin1Char('#'), 0, 0);
    QTreeWidgetItem* best = nullptr;
    // The first top-level item for the file is taken. A child whose target equals the full target
    // replaces it; so "a.html#x" selects child x, while "a.html", or an anchor without a child,
    // selects the page.
    for (int i = 0; i < m_contents->topLevelItemCount() && !best; ++i) {
        QTreeWidgetItem* page = m_contents->topLevelItem(i);
        if (page->data(0, targetRole).toString() != file)
            continue;
        best = page;
        for (int j = 0; j < page->childCount(); ++j)
            if (page->child(j)->data(0, targetRole).toString() == target)
                best = page->child(j);
    }
    // Blocks the tree's signals while the selection is changed here.
    const QSignalBlocker quiet(m_contents);
    if (best) {
        if (best->parent())
            best->parent()->setExpanded(true);
        m_contents->setCurrentItem(best);
    }
    const HelpPage* p = m_library.page(file);
    // A file the library does not know leaves the plain window title.
    setWindowTitle(p ? QStringLiteral("Помощь — ") + p->title : QStringLiteral("Помощь"));
}
