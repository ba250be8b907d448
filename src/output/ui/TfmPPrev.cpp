/*
 * Shows the active sheet's pages one at a time in a frameless, maximized modal dialog. Toolbar
 * actions move a shared PreviewPager, whose page number is 1-based, and copy that number into the
 * canvas's 0-based pageIndex. refresh rebuilds the PageLayout from the active sheet and gives the
 * pager the new page count. The preview also hooks itself into the page setup dialog through two
 * callbacks: they are set in the constructor and cleared in the destructor, so that dialog can
 * repaint the preview and ask whether it is open.
 */
#include "output/ui/TfmPPrev.h"

#include "help/HelpContexts.h"
#include "help/HelpKey.h"
#include "output/ui/PagePreviewCanvas.h"
#include "output/PageSetupController.h"
#include "output/PreviewPager.h"
#include "output/ui/PrintDevice.h"
#include "core/Prompter.h"
#include "output/ui/TfmSetParam.h"

#include "book/model/Workbook.h"

#include <QAction>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

TfmPPrev::TfmPPrev(Workbook& book, PageSetupController& controller, PreviewPager& pager,
                   Prompter& prompter, TfmSetParam& pageSetup, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint), m_book(book), m_controller(controller),
      m_pager(pager), m_prompter(prompter), m_pageSetup(pageSetup) {
    setObjectName(QStringLiteral("fmPPrev"));
    setWindowTitle(QStringLiteral("Предварительный просмотр"));
    SetHelpContext(this, HelpContexts::Preview);
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("PrevTB"));
    connect(addTool(QStringLiteral("sbPrev"), QStringLiteral("Назад")), &QAction::triggered, this,
            &TfmPPrev::previousPage);
    connect(addTool(QStringLiteral("sbNext"), QStringLiteral("Далее")), &QAction::triggered, this,
            &TfmPPrev::nextPage);
    connect(addTool(QStringLiteral("sbOrient"), QStringLiteral("Ориентация")), &QAction::triggered,
            this, &TfmPPrev::toggleOrientation);
    QAction* zoom = addTool(QStringLiteral("sbZoom"), QStringLiteral("Масштаб"));
    zoom->setCheckable(true);
    connect(zoom, &QAction::toggled, this, &TfmPPrev::setZoomed);
    connect(addTool(QStringLiteral("sbPrint"), QStringLiteral("Печать...")), &QAction::triggered,
            this, &TfmPPrev::printPages);
    connect(addTool(QStringLiteral("sbPage"), QStringLiteral("Страница...")), &QAction::triggered,
            this, &TfmPPrev::pageSetup);
    connect(addTool(QStringLiteral("sbPdf"), QStringLiteral("Сохранить как PDF...")),
            &QAction::triggered, this, &TfmPPrev::savePdf);
    connect(addTool(QStringLiteral("sbClose"), QStringLiteral("Закрыть")), &QAction::triggered,
            this, &QDialog::accept);
    // Only our own buttons: the toolbar's show/hide action is a child of ours too, and
    // hiding the toolbar would leave nothing but Esc.
    bar->addActions(m_tools);
    m_pageLabel = new QLabel(bar);
    m_pageLabel->setObjectName(QStringLiteral("lbPage"));
    bar->addSeparator();
    bar->addWidget(m_pageLabel);

    m_canvas = new PagePreviewCanvas;
    // The canvas asks for the layout each time it paints instead of keeping a pointer, so it
    // always sees the layout the latest refresh put in m_layout; before the first refresh it gets
    // null.
    m_canvas->layout = [this] { return m_layout.get(); };
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("PrevScroll"));
    m_scroll->setWidget(m_canvas);
    // In fit mode the canvas is sized to the viewport; setZoomed turns this off so a zoomed canvas
    // can grow past the viewport and scroll.
    m_scroll->setWidgetResizable(true);
    // A zoomed page narrower than the window stays in its middle, on the same grey.
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    QPalette grey = m_scroll->palette();
    grey.setColor(QPalette::Dark, Qt::gray);
    m_scroll->setPalette(grey);
    // Fit mode shows a whole page with no scroll bars; setZoomed switches both to as-needed while
    // zoom is on.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Arrow and page steps for scrolling a zoomed page, in pixels.
    m_scroll->verticalScrollBar()->setSingleStep(10);
    m_scroll->verticalScrollBar()->setPageStep(100);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(m_scroll, 1);
    setWindowState(Qt::WindowMaximized);

    // Lets the page setup dialog repaint this preview after OK or a change of its
    // accompanying-text box, and lets it tell whether the preview is on screen.
    m_pageSetup.repaintPreview = [this] { refresh(); };
    m_pageSetup.previewVisible = [this] { return isVisible(); };
}

TfmPPrev::~TfmPPrev() {
    // Cleared so the page setup dialog, which this dialog does not own, cannot call into a
    // destroyed preview.
    m_pageSetup.repaintPreview = nullptr;
    m_pageSetup.previewVisible = nullptr;
}

QAction* TfmPPrev::addTool(const QString& name, const QString& caption) {
    // Parented to the dialog so action() can find it by object name; m_tools keeps the order in
    // which the actions join the toolbar.
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    m_tools.append(a);
    return a;
}

QAction* TfmPPrev::action(const QString& name) const {
    return findChild<QAction*>(name);
}

int TfmPPrev::execPreview() {
    // The layout is built before exec shows the window, and showEvent builds it again each time
    // the dialog is shown.
    refresh();
    // A borderless window the user cannot resize: it takes the whole screen.
    setGeometry(screen()->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);
    return exec();
}

void TfmPPrev::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    refresh();
}

void TfmPPrev::refresh() {
    // Builds the pages for whichever sheet is active now; the pager gets the new count before its
    // page is read back.
    m_layout = std::make_unique<PageLayout>(m_book.activeSheet());
    m_pager.setCount(m_layout->pageCount());
    // The pager counts from 1 and the canvas from 0, so page 3 of 5 paints pageIndex 2.
    m_canvas->pageIndex = m_pager.page() - 1;
    // A zoomed canvas is zoomed again against the current viewport, so the new layout gets the
    // zoomed size.
    if (m_canvas->zoomed())
        m_canvas->setZoomed(true, m_scroll->viewport()->size());
    updateButtons();
    m_canvas->update();
}

void TfmPPrev::updateButtons() {
    action(QStringLiteral("sbPrev"))->setEnabled(m_pager.canGoBack());
    action(QStringLiteral("sbNext"))->setEnabled(m_pager.canGoOn());
    m_pageLabel->setText(
        QStringLiteral("Страница %1 из %2").arg(m_pager.page()).arg(m_pager.count()));
}

void TfmPPrev::nextPage() {
    // Only the page changes here; the layout is kept, unlike in refresh.
    m_pager.next();
    m_canvas->pageIndex = m_pager.page() - 1;
    updateButtons();
    m_canvas->update();
}

void TfmPPrev::previousPage() {
    m_pager.previous();
    m_canvas->pageIndex = m_pager.page() - 1;
    updateButtons();
    m_canvas->update();
}

void TfmPPrev::toggleOrientation() {
    // The apply-to-all state of the page setup dialog goes along with the toggle; refresh then
    // lays the pages out again.
    m_controller.toggleOrientation(m_pageSetup.fields().applyAll);
    refresh();
}

void TfmPPrev::setZoomed(bool on) {
    // With zoom on, the canvas keeps the size setZoomed gives it and the scroll area scrolls it;
    // with zoom off, it is fitted to the viewport again.
    const Qt::ScrollBarPolicy policy = on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    m_scroll->setHorizontalScrollBarPolicy(policy);
    m_scroll->setVerticalScrollBarPolicy(policy);
    m_scroll->setWidgetResizable(!on);
    m_canvas->setZoomed(on, m_scroll->viewport()->size());
    // Each zoom-in starts at the page's top left corner.
    if (on) {
        m_scroll->horizontalScrollBar()->setValue(0);
        m_scroll->verticalScrollBar()->setValue(0);
    }
}

void TfmPPrev::savePdf() {
    PrintDevice::savePdf(m_book.activeSheet(), m_prompter);
}

void TfmPPrev::printPages() {
    // When printing through the dialog returns false, the prompter offers a PDF instead, with a
    // message.
    if (!PrintDevice::printWithDialog(m_book.activeSheet(), this))
        PrintDevice::offerPdf(m_book.activeSheet(), m_prompter,
                              QStringLiteral("Принтер не установлен"));
}

void TfmPPrev::pageSetup() {
    // The page setup may have changed anything about the pages, so they are laid out again once it
    // closes.
    m_pageSetup.execFor();
    refresh();
}

void TfmPPrev::done(int result) {
    // An unset accompanyingTextShown counts as false.
    m_controller.closePreview(accompanyingTextShown && accompanyingTextShown());
    // When zoom was on, unchecking emits toggled and runs setZoomed(false), so the next opening
    // starts in fit mode.
    action(QStringLiteral("sbZoom"))->setChecked(false);
    QDialog::done(result);
}
