/*
 * Drives the table editor's page-setup dialog, print preview, page-break marking, HTML export and
 * printing through their menu and toolbar actions, and checks what each one leaves in the
 * workbook, on screen and on disk. Each test builds a window with open(), often arranges the title
 * rows with twoTitleLinesAndText(), and then triggers a command. Modal windows are handled by
 * whileModal(), which queues the checks to run inside the dialog's own event loop and expects them
 * to close it. Every prompt goes to the fixture's scripted prompter, whose recorded texts,
 * scripted answers and file names the tests read and set.
 */
#include "table/TableDbFixture.h"

#include "book/view/PageLayout.h"
#include "output/ui/PagePreviewCanvas.h"
#include "output/PageSetupController.h"
#include "output/PreviewPager.h"
#include "output/ui/PrintDevice.h"
#include "book/view/TBook.h"
#include "table/TableLayout.h"
#include "editor/TfmKisTabl.h"
#include "output/ui/TfmPPrev.h"
#include "output/ui/TfmSetParam.h"

#include "book/model/Sheet.h"
#include "book/model/Workbook.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <functional>

using namespace TableLayout;

namespace {

// Fixture on top of the database fixture; m_window is replaced on each open(), so anything reached
// through book() or sheet1() belongs to the latest table.
class PrintWindowsTest : public TableDbFixture {
protected:
    // The editor on a new table whose sheet 1 holds `rows` body rows of numbers.
    void open(int rows) {
        // The window shares the fixture's data module and scripted prompter, so every box it shows
        // is recorded there and every answer it asks for comes from the script.
        m_window = std::make_unique<TfmKisTabl>(dm(), m_prompter);
        // If the new table cannot be read, an empty TableRef is opened instead of stopping here.
        m_window->openTable(TableRef::read(dm(), newTable()).value_or(TableRef{}));
        Workbook& b = book();
        // Sheet 1 layout used throughout: a title in row 99 column 2, the header in row 100 column
        // 3, and body numbers 1..rows from row 101 down column 3; with rows = 200 the body ends at
        // row 300.
        b.setText(1, 99, 2, QStringLiteral("Заголовок таблицы"));
        b.setText(1, 100, 3, QStringLiteral("Графа"));
        for (int r = 0; r < rows; ++r)
            b.setNumber(1, 101 + r, 3, r + 1);
    }
    Workbook& book() { return m_window->Book->workbook(); }
    Sheet& sheet1() { return book().sheet(1); }
    // Two title lines shown (98, 99) and the accompanying text shown.
    void twoTitleLinesAndText() {
        // Each title row numbered below 98 is hidden and the rest are shown; the tests expect the
        // shown ones hidden while a print window is open and visible again afterwards.
        for (int r = kFirstTitleRow; r <= kLastTitleRow; ++r)
            sheet1().setRowHidden(r, r < 98);
        m_window->sheets().setAccompanyingTextShown(true);
    }
    // Runs `inside` while the modal window opened by `command` is up, then closes it.
    static void whileModal(const std::function<void()>& inside,
                           const std::function<void()>& command) {
        // A zero-delay timer fires only once control reaches an event loop, here the modal loop
        // that command() enters, so inside runs with the dialog already up; inside must close the
        // dialog, or command() never returns.
        QTimer::singleShot(0, inside);
        command();
    }
    // Looks a child widget up by object name; a missing one is recorded as a test failure naming
    // it, and null is returned.
    template <class T> T* child(QWidget& w, const char* name) {
        T* c = w.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    void trigger(const char* name) { m_window->action(QString::fromLatin1(name))->trigger(); }
    // The boxes shown, without the file dialogs.
    QStringList messages() const {
        QStringList out;
        // File dialogs also go through the prompter, so entries are filtered by kind and only
        // message boxes remain, in the order shown.
        for (const auto& s : m_prompter.shown())
            if (s.kind == ScriptedPrompter::Kind::Message)
                out.append(s.text);
        return out;
    }

    std::unique_ptr<TfmKisTabl> m_window;
};

} // namespace

// Switching to landscape in the dialog and then cancelling must undo the dialog's changes and the
// hiding done on opening: rows 98 and 99 show again, row 97 stays hidden as before, the menu tick
// clears and the sheet keeps portrait.
TEST_F(PrintWindowsTest, CancelAfterTheMenuBringsTheTitleLinesAndTheTickBack) {
    open(3);
    twoTitleLinesAndText();
    bool hiddenWhileOpen = false, tickedWhileOpen = false;
    whileModal(
        [&] {
            hiddenWhileOpen = sheet1().rowHidden(98) && sheet1().rowHidden(99);
            tickedWhileOpen = m_window->action(QStringLiteral("imPageParam"))->isChecked();
            child<QAbstractButton>(m_window->fmSetParam(), "HPage")->click();
            m_window->fmSetParam().reject();
        },
        [&] { trigger("imPageParam"); });
    EXPECT_TRUE(hiddenWhileOpen);
    EXPECT_TRUE(tickedWhileOpen);
    EXPECT_FALSE(sheet1().rowHidden(98));
    EXPECT_FALSE(sheet1().rowHidden(99));
    EXPECT_TRUE(sheet1().rowHidden(97));
    EXPECT_FALSE(m_window->action(QStringLiteral("imPageParam"))->isChecked());
    EXPECT_FALSE(sheet1().printSettings().landscape) << "the orientation at activation";
}

TEST_F(PrintWindowsTest, ANonNumericMarginIsNamedAndTheDialogStaysOpen) {
    open(3);
    bool stillOpen = false;
    whileModal(
        [&] {
            TfmSetParam& d = m_window->fmSetParam();
            // "abc" is refused both by OK and by the left margin's up arrow, so the same message
            // is recorded twice and the dialog stays open.
            child<QLineEdit>(d, "LMargin")->setText(QStringLiteral("abc"));
            child<QAbstractButton>(d, "btnOK")->click();
            stillOpen = d.isVisible();
            // The up-down arrows tell the same.
            child<QAbstractButton>(d, "LMarginUp")->click();
            // The test expects a comma accepted as the decimal point and one up-arrow step to add
            // 0.01, so "0,5" becomes 0.51.
            child<QLineEdit>(d, "RMargin")->setText(QStringLiteral("0,5"));
            child<QAbstractButton>(d, "RMarginUp")->click();
            // With a valid left margin, OK closes the dialog and both margins land in sheet 1's
            // settings.
            child<QLineEdit>(d, "LMargin")->setText(QStringLiteral("1.25"));
            child<QAbstractButton>(d, "btnOK")->click();
        },
        [&] { trigger("imPageParam"); });
    EXPECT_TRUE(stillOpen);
    const QString told = QStringLiteral("Поле \"Левое\": \"abc\" не является числом.\r\n"
                                        "Введите число, например 0.75");
    EXPECT_EQ(m_prompter.texts(), (QStringList{told, told}));
    EXPECT_DOUBLE_EQ(sheet1().printSettings().leftMargin, 1.25);
    EXPECT_DOUBLE_EQ(sheet1().printSettings().rightMargin, 0.51);

    // Margins that leave no paper to print on: the larger of the pair is named; in
    // landscape the same top and bottom margins fit no longer.
    m_prompter.clear();
    // Worked case: on paper 8.27 inches wide, left 3 plus right 4.5 is 7.5, over the 7.27 allowed,
    // so the larger right margin is named; right 4 gives 7 and fits. Top 4 plus bottom 3.5 is also
    // 7.5, over the limit on the 8.27 height of landscape, so after HPage the larger top margin is
    // named; back on VPage, OK saves them.
    bool openAfterWide = false, openAfterTall = false;
    whileModal(
        [&] {
            TfmSetParam& d = m_window->fmSetParam();
            child<QLineEdit>(d, "LMargin")->setText(QStringLiteral("3"));
            child<QLineEdit>(d, "RMargin")->setText(QStringLiteral("4.5"));
            child<QAbstractButton>(d, "btnOK")->click();
            openAfterWide = d.isVisible();
            child<QLineEdit>(d, "RMargin")->setText(QStringLiteral("4"));
            child<QLineEdit>(d, "UMargin")->setText(QStringLiteral("4"));
            child<QLineEdit>(d, "DMargin")->setText(QStringLiteral("3.5"));
            child<QAbstractButton>(d, "HPage")->click();
            child<QAbstractButton>(d, "btnOK")->click();
            openAfterTall = d.isVisible();
            child<QAbstractButton>(d, "VPage")->click();
            child<QAbstractButton>(d, "btnOK")->click();
        },
        [&] { trigger("imPageParam"); });
    EXPECT_TRUE(openAfterWide);
    EXPECT_TRUE(openAfterTall);
    EXPECT_EQ(
        m_prompter.texts(),
        (QStringList{QStringLiteral("Поле \"Правое\": поля не помещаются на листе бумаги.\r\n"
                                    "На листе шириной 8.27 дюйма левое и правое поля "
                                    "вместе могут быть не больше 7.27 дюйма"),
                     QStringLiteral("Поле \"Верхнее\": поля не помещаются на листе бумаги.\r\n"
                                    "На листе высотой 8.27 дюйма верхнее и нижнее поля "
                                    "вместе могут быть не больше 7.27 дюйма")}));
    EXPECT_DOUBLE_EQ(sheet1().printSettings().rightMargin, 4) << "in portrait they fit";
    EXPECT_DOUBLE_EQ(sheet1().printSettings().topMargin, 4);
}

// ChangeAll starts ticked, so the first OK writes margin, scale and footer to every sheet;
// unticked, only the active sheet 1 changes and sheet 2 keeps the earlier values.
TEST_F(PrintWindowsTest, OkWritesEverySheetOrTheActiveOneAndClampsTheScale) {
    open(3);
    whileModal(
        [&] {
            TfmSetParam& d = m_window->fmSetParam();
            EXPECT_EQ(child<QLineEdit>(d, "UpFooter")->text(), QString());
            child<QLineEdit>(d, "LMargin")->setText(QStringLiteral("0.4"));
            QSpinBox* scale = child<QSpinBox>(d, "SpinEdit1");
            // The scale is clamped when editing finishes: 500 becomes 400 here, and 5 becomes 10
            // in the second round.
            scale->setValue(500);
            emit scale->editingFinished();
            EXPECT_EQ(scale->value(), 400);
            QLineEdit* footer = child<QLineEdit>(d, "DownFooter");
            // The code buttons insert into the field that last took focus, so the footer gets a
            // focus-in event first; the two clicks build the footer text checked below.
            footer->setFocus();
            QFocusEvent focusIn(QEvent::FocusIn); // an offscreen window may not take focus
            QCoreApplication::sendEvent(footer, &focusIn);
            QTest::mouseClick(child<QAbstractButton>(d, "sbCode3"), Qt::LeftButton);
            QTest::mouseClick(child<QAbstractButton>(d, "sbCode4"), Qt::LeftButton);
            child<QAbstractButton>(d, "btnOK")->click();
        },
        [&] { trigger("imPageParam"); });
    for (int s = 1; s <= book().sheetCount(); ++s) {
        EXPECT_DOUBLE_EQ(book().sheet(s).printSettings().leftMargin, 0.4) << s;
        EXPECT_EQ(book().sheet(s).printSettings().scale, 400) << s;
        EXPECT_EQ(book().sheet(s).printSettings().footer, QStringLiteral("&P &N страниц ")) << s;
    }
    // Opening and confirming again changes nothing; unticked, only the active sheet.
    whileModal(
        [&] {
            TfmSetParam& d = m_window->fmSetParam();
            EXPECT_EQ(child<QLineEdit>(d, "DownFooter")->text(), QStringLiteral("&P &N страниц "));
            child<QCheckBox>(d, "ChangeAll")->setChecked(false);
            child<QLineEdit>(d, "LMargin")->setText(QStringLiteral("0.9"));
            QSpinBox* scale = child<QSpinBox>(d, "SpinEdit1");
            scale->setValue(5);
            emit scale->editingFinished();
            child<QAbstractButton>(d, "btnOK")->click();
        },
        [&] { trigger("imPageParam"); });
    EXPECT_DOUBLE_EQ(sheet1().printSettings().leftMargin, 0.9);
    EXPECT_EQ(sheet1().printSettings().scale, 10);
    EXPECT_DOUBLE_EQ(book().sheet(2).printSettings().leftMargin, 0.4);
    EXPECT_EQ(book().sheet(2).printSettings().footer, QStringLiteral("&P &N страниц "));
}

TEST_F(PrintWindowsTest, ThePreviewHidesTheTitleLinesWhileOpenAndPagesThroughTheTable) {
    open(200);
    twoTitleLinesAndText();
    // The preview pager is shared and keeps its page after the preview closes, so it is reset to
    // keep earlier tests from choosing the starting page.
    SharedPreviewPager() = PreviewPager();
    int count = 0;
    bool hiddenWhileOpen = false, backAtFirst = false, onAtLast = true;
    QString label;
    whileModal(
        [&] {
            TfmPPrev& p = m_window->fmPPrev();
            hiddenWhileOpen = sheet1().rowHidden(98) && sheet1().rowHidden(99);
            count = p.pageLayout()->pageCount();
            backAtFirst = p.action(QStringLiteral("sbPrev"))->isEnabled();
            // Two presses past the page count show that Next stops at the last page and is then
            // disabled.
            for (int i = 0; i < count + 2; ++i)
                p.action(QStringLiteral("sbNext"))->trigger();
            onAtLast = p.action(QStringLiteral("sbNext"))->isEnabled();
            label = p.findChild<QLabel*>(QStringLiteral("lbPage"))->text();
            p.action(QStringLiteral("sbClose"))->trigger();
        },
        [&] { trigger("imProsm"); });
    EXPECT_TRUE(hiddenWhileOpen);
    EXPECT_GE(count, 2);
    EXPECT_FALSE(backAtFirst);
    EXPECT_FALSE(onAtLast);
    EXPECT_EQ(label, QStringLiteral("Страница %1 из %1").arg(count));
    EXPECT_FALSE(sheet1().rowHidden(98));
    EXPECT_FALSE(sheet1().rowHidden(99));
    EXPECT_FALSE(sheet1().rowHidden(kFirstTextRow)) << "the accompanying text stays shown";
    // The header row is printed again on the second page.
    const PrintSettings& ps = sheet1().printSettings();
    // The settings are left with header row 100 as the repeated title row, and a print area in
    // columns 2 to 3 that ends at row 300, the last of the 200 body rows.
    EXPECT_EQ(ps.titleRow1, 100);
    EXPECT_EQ(ps.titleRow2, 100);
    EXPECT_EQ(ps.printArea, CellRange(21, 2, 300, 3));

    // Another table of one page: the kept page number comes back to 1.
    EXPECT_EQ(SharedPreviewPager().page(), count);
    open(2);
    bool onAfter = true;
    whileModal(
        [&] {
            TfmPPrev& p = m_window->fmPPrev();
            label = p.findChild<QLabel*>(QStringLiteral("lbPage"))->text();
            p.action(QStringLiteral("sbNext"))->trigger();
            onAfter = p.action(QStringLiteral("sbNext"))->isEnabled();
            p.action(QStringLiteral("sbClose"))->trigger();
        },
        [&] { trigger("imProsm"); });
    EXPECT_EQ(label, QStringLiteral("Страница 1 из 1"));
    EXPECT_EQ(SharedPreviewPager().page(), 1);
    EXPECT_FALSE(onAfter);
}

// The toolbar as a user meets it, the zoom on a large screen, and a side column wider than
// the paper at 400 %: nothing of the accompanying text past the paper's edge.
TEST_F(PrintWindowsTest, TheToolbarZoomsToALargerPageAndNothingIsDrawnPastThePaper) {
    open(3);
    m_window->sheets().setAccompanyingTextShown(true);
    book().setText(1, kFirstTextRow, kSideCol,
                   QString(QStringLiteral("Сопроводительный текст ")).repeated(8));
    // At scale 400 the side column of accompanying text is wider than the paper, the case the
    // pixel check below covers.
    PrintSettings ps = sheet1().printSettings();
    ps.scale = 400;
    sheet1().setPrintSettings(ps);
    QStringList captions;
    bool toolbarShown = false, zoomChecked = false;
    QRectF fitted, zoomed;
    QImage zoomedImage;
    whileModal(
        [&] {
            TfmPPrev& p = m_window->fmPPrev();
            // The screen of a user's desktop, not the small offscreen one.
            p.setWindowState(Qt::WindowNoState);
            p.resize(1600, 1000);
            QCoreApplication::processEvents();
            auto* bar = p.findChild<QToolBar*>(QStringLiteral("PrevTB"));
            // Captions are taken only from actions shown as toolbar buttons, skipping separators
            // and labels, with a tick mark added to checked ones.
            for (QAction* a : bar->actions())
                if (!a->isSeparator() && bar->widgetForAction(a) &&
                    !bar->widgetForAction(a)->inherits("QLabel"))
                    captions.append(a->text() +
                                    (a->isChecked() ? QStringLiteral(" ✓") : QString()));
            auto* canvas = p.findChild<PagePreviewCanvas*>(QStringLiteral("PreviewCanvas"));
            fitted = canvas->paperRect();
            QTest::mouseClick(bar->widgetForAction(p.action(QStringLiteral("sbZoom"))),
                              Qt::LeftButton);
            QCoreApplication::processEvents();
            zoomChecked = p.action(QStringLiteral("sbZoom"))->isChecked();
            zoomed = canvas->paperRect();
            zoomedImage = canvas->grab().toImage();
            toolbarShown = bar->isVisible();
            p.action(QStringLiteral("sbClose"))->trigger();
        },
        [&] { trigger("imProsm"); });
    EXPECT_EQ(captions,
              (QStringList{QStringLiteral("Назад"), QStringLiteral("Далее"),
                           QStringLiteral("Ориентация"), QStringLiteral("Масштаб"),
                           QStringLiteral("Печать..."), QStringLiteral("Страница..."),
                           QStringLiteral("Сохранить как PDF..."), QStringLiteral("Закрыть")}));
    EXPECT_TRUE(toolbarShown);
    EXPECT_TRUE(zoomChecked);
    ASSERT_FALSE(fitted.isEmpty());
    EXPECT_GE(zoomed.width(), 1.5 * fitted.width()) << "the zoomed page is plainly larger";
    // Outside the paper and its frame only the grey of the window.
    const QRect paper = zoomed.toAlignedRect().adjusted(-2, -2, 2, 2);
    int strayDots = 0;
    for (int y = 0; y < zoomedImage.height(); ++y)
        for (int x = 0; x < zoomedImage.width(); ++x)
            if (!paper.contains(x, y) && zoomedImage.pixelColor(x, y) != QColor(Qt::gray))
                ++strayDots;
    EXPECT_EQ(strayDots, 0);
}

TEST_F(PrintWindowsTest, AnEmptyTableIsNotPreviewed) {
    open(0);
    // With no body rows and the header cell cleared, the preview button only reports the empty
    // table in a box.
    book().clearCell(1, 100, 3);
    trigger("SBpreview");
    EXPECT_EQ(m_prompter.texts(), QStringList{QStringLiteral("Таблица пуста")});
}

TEST_F(PrintWindowsTest, ThePreviewSavesItsPagesAsAPdf) {
    open(150);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("table"));
    // The scripted file answer has no extension; the preview adds ".pdf", which is where the file
    // is read from below.
    m_prompter.file(path);
    int count = 0;
    whileModal(
        [&] {
            TfmPPrev& p = m_window->fmPPrev();
            count = p.pageLayout()->pageCount();
            p.action(QStringLiteral("sbPdf"))->trigger();
            p.action(QStringLiteral("sbClose"))->trigger();
        },
        [&] { trigger("imProsm"); });
    QFile pdf(path + QStringLiteral(".pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_GE(count, 2);
    // Page objects are counted as "/Type /Page" followed by a newline, carriage return or space,
    // so "/Type /Pages" is not counted; the count must equal the preview's page count.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") +
                  bytes.count("/Type /Page "),
              count);
    EXPECT_TRUE(messages().isEmpty()) << messages().value(0).toStdString();

    // A folder that does not exist: told, no file.
    m_prompter.file(dir.filePath(QStringLiteral("none/table.pdf")));
    whileModal(
        [&] {
            m_window->fmPPrev().action(QStringLiteral("sbPdf"))->trigger();
            m_window->fmPPrev().action(QStringLiteral("sbClose"))->trigger();
        },
        [&] { trigger("imProsm"); });
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().value(0).startsWith(QStringLiteral("Не удалось сохранить PDF-файл")));
}

TEST_F(PrintWindowsTest, PageBreakMarkingPutsTheBreaksWhereThePagesAreCut) {
    open(200);
    QAction* parts = m_window->action(QStringLiteral("MPageParts"));
    // Marking mode only arms the tool; the breaks are written when a table cell is clicked.
    parts->trigger();
    EXPECT_TRUE(parts->isChecked());
    EXPECT_TRUE(sheet1().rowBreaks().isEmpty()) << "the breaks come with the mouse";
    TBook* sheet = m_window->Book;
    m_window->resize(900, 700);
    m_window->show();
    QCoreApplication::processEvents();
    // The click on a body cell must make sheet 1's row breaks equal the page starts that
    // PageLayout computes for the sheet.
    QTest::mouseClick(sheet->viewport(), Qt::LeftButton, {}, sheet->cellRect(101, 3).center());
    const PageLayout layout(sheet1());
    ASSERT_FALSE(layout.rowStarts().isEmpty());
    EXPECT_EQ(sheet1().rowBreaks(), layout.rowStarts());
    // Each break is a dashed line along the top of the row that starts a page: dots and
    // gaps along it, none along the line of the row above.
    auto dashed = [&](int row) {
        const QImage shot = sheet->viewport()->grab().toImage();
        const QRect cell = sheet->cellRect(row, 3);
        int dark = 0, light = 0;
        for (int x = cell.left(); x < cell.right(); ++x)
            (shot.pixelColor(x, cell.top() - 1).lightness() < 100 ? dark : light)++;
        return dark > 3 && light > 3;
    };
    const int firstBreak = layout.rowStarts().first();
    // Scrolls so the first break is two rows below the top, and checks that its cell lies within
    // the viewport before grabbing.
    sheet->setTopRow(firstBreak - 2);
    ASSERT_LT(sheet->cellRect(firstBreak, 3).bottom(), sheet->viewport()->height());
    EXPECT_TRUE(dashed(firstBreak));
    EXPECT_FALSE(dashed(firstBreak - 1));
    // Marking off: the breaks go, the cuts of the page layout stay in sight.
    parts->trigger();
    EXPECT_TRUE(sheet1().rowBreaks().isEmpty());
    EXPECT_TRUE(dashed(firstBreak));
}

TEST_F(PrintWindowsTest, TheTablePageIsNamedByTheTableWhateverNameIsChosen) {
    open(3);
    QTemporaryDir dir;
    m_prompter.file(dir.filePath(QStringLiteral("report.htm")));
    trigger("imHTML");
    // The page is written as T plus the table's kodElmt plus .HTM in the chosen folder; the chosen
    // file name itself is not created.
    const int kod = m_window->document().table().kodElmt;
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("T%1.HTM").arg(kod))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("report.htm"))));
    EXPECT_TRUE(messages().isEmpty());

    // A missing folder is named in the message.
    m_prompter.file(dir.filePath(QStringLiteral("none/report.htm")));
    trigger("imHTML");
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Не удалось сохранить HTML-страницы\r\n\r\n"
                                                     "Папка \"%1\" не существует")
                                          .arg(dir.filePath(QStringLiteral("none")))});
}

// A machine without a printer: each way of printing offers the pages as a PDF file.
TEST_F(PrintWindowsTest, WithoutAPrinterPrintingOffersAPdf) {
    // Skipped where a printer exists, since the test needs the no-printer path.
    if (PrintDevice::hasPrinter())
        GTEST_SKIP() << "a printer is installed here";
    open(5);
    QTemporaryDir dir;
    // The two printing actions word the missing-printer prompt differently; each is followed by
    // the same PDF question.
    const struct {
        const char* action;
        const char* said;
    } ways[] = {{"imPrint", "Принтер не установлен"}, {"SBprt", "Принтер не установлен в системе"}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.action);
        const QString path = dir.filePath(QString::fromLatin1(way.action));
        m_prompter.clear();
        // Yes, then a path: the pages are written to that path with ".pdf" added.
        m_prompter.answer(Answer::Yes).file(path);
        trigger(way.action);
        EXPECT_EQ(m_prompter.texts().value(0),
                  QString::fromUtf8(way.said) +
                      QStringLiteral("\r\nСохранить страницы в файл PDF ?"));
        QFile pdf(path + QStringLiteral(".pdf"));
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));
        // No: nothing is written and nothing more is said.
        m_prompter.clear();
        // No ends things after the single question, and every scripted answer has been used.
        m_prompter.answer(Answer::No);
        trigger(way.action);
        EXPECT_EQ(m_prompter.texts().size(), 1);
        EXPECT_TRUE(m_prompter.allAnswersUsed());
    }
}
