/*
 * Tests drop-down objects shown as combo boxes on the book's viewport, and PageLayout, which
 * splits a sheet into printed pages. A box is found among the viewport's children by its object
 * name; its place follows cellRect, and its choice goes both ways between the sheet object's
 * selected value and OnObjValueChanged. Print tests build a PageLayout from a sheet and its
 * PrintSettings and check the page ranges, ordered down first and then across. They then draw a
 * page into a 100 dpi A4 image or a QPdfWriter and sample its pixels or count its pages. Print
 * properties set on the book land in the active sheet's settings.
 */
#include "book/view/BookViewTestUtil.h"
#include "book/view/PageLayout.h"
#include "book/view/SheetLayout.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QScrollBar>
#include <QTabBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(TBookObjects, DropDownShowsAsComboAndReportsTheUsersChoice) {
    BookFixture f;
    Sheet& s = f.book.workbook().activeSheet();
    const int id = s.addDropDown(QStringLiteral("tip"), CellRange(4, 3, 4, 4),
                                 QStringLiteral("Показатель;Признак;Объект;Разрез;Период"));
    // Pending events run before the search, so the box exists when the viewport's children are
    // listed.
    QApplication::processEvents();
    QComboBox* box = nullptr;
    for (QComboBox* b : f.book.viewport()->findChildren<QComboBox*>())
        if (b->objectName() == QStringLiteral("tip"))
            box = b;
    ASSERT_NE(box, nullptr);
    // The semicolon list gives five items, and the box starts at the top-left of the range's first
    // cell, (4, 3).
    EXPECT_EQ(box->count(), 5);
    EXPECT_EQ(box->geometry().topLeft(), f.book.cellRect(4, 3).topLeft());
    EXPECT_TRUE(box->isVisibleTo(&f.book));

    QString name;
    int reported = 0;
    QObject::connect(&f.book, &TBook::OnObjValueChanged, [&](const QString& n, int objectId) {
        name = n;
        reported = objectId;
    });
    // setCurrentIndex alone does not emit activated in Qt, so the test emits it to stand for the
    // user's pick.
    box->setCurrentIndex(2);
    emit box->activated(2);
    EXPECT_EQ(name, QStringLiteral("tip"));
    EXPECT_EQ(reported, id);
    // Item index 2 is stored as selected 3, counted from 1.
    EXPECT_EQ(s.object(id)->selected, 3);

    // The program's own change shows without an event.
    reported = 0;
    // Selecting 5 from the program shows the fifth item without sending OnObjValueChanged.
    s.setObjectSelected(id, 5);
    EXPECT_EQ(box->currentText(), QStringLiteral("Период"));
    EXPECT_EQ(reported, 0);
    // Scrolled away, the box hides; deleted, it goes.
    f.book.verticalScrollBar()->setValue(30);
    EXPECT_FALSE(box->isVisibleTo(&f.book));
    s.deleteObject(id);
    // Running DeferredDelete events destroys any box queued for deletion before the boxes are
    // counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int left = 0;
    for (QComboBox* b : f.book.viewport()->findChildren<QComboBox*>())
        left += b->objectName() == QStringLiteral("tip") ? 1 : 0;
    EXPECT_EQ(left, 0);
}

TEST(TBookPrint, PagesFollowBreaksAndScaleAndDrawTheCells) {
    Workbook wb;
    Sheet& s = wb.sheet(1);
    for (int r = 1; r <= 120; ++r)
        wb.setNumber(r, 1, r);
    // The number in column 14 makes the used area wider than one portrait page, so columns split
    // as well as rows.
    wb.setNumber(5, 14, 1); // 14 columns: wider than a portrait page
    PageLayout plain(s);
    ASSERT_GE(plain.pageCount(), 4);
    EXPECT_EQ(plain.pages().first().cells.row1, 1);
    EXPECT_EQ(plain.pages().first().cells.col1, 1);
    // Down first, then across.
    EXPECT_EQ(plain.pages()[1].cells.row1, plain.pages()[0].cells.row2 + 1);
    EXPECT_EQ(plain.pages()[1].cells.col1, 1);

    // A break at row 30 ends page 1 at 29 and starts page 2 at 30.
    s.setRowBreak(30, true);
    PageLayout broken(s);
    EXPECT_EQ(broken.pages().first().cells.row2, 29);
    EXPECT_EQ(broken.pages()[1].cells.row1, 30);

    PrintSettings ps = s.printSettings();
    ps.scale = 25;
    ps.printArea = CellRange(1, 1, 100, 8);
    s.setPrintSettings(ps);
    // Clearing the break lets the 100 by 8 print area fit on one page at scale 25.
    s.clearPageBreaks();
    PageLayout small(s);
    EXPECT_EQ(small.pageCount(), 1);
    EXPECT_EQ(small.pages().first().cells, CellRange(1, 1, 100, 8));

    ps.scale = 100;
    ps.gridLines = true;
    ps.printArea = CellRange(1, 1, 3, 2);
    s.setPrintSettings(ps);
    wb.setFormat(1, CellRange::cell(1, 1), [](CellFormat& c) {
        c.pattern = 1;
        c.patternFg = 0x00CC00;
    });
    PageLayout one(s);
    ASSERT_EQ(one.pageCount(), 1);
    // 827 by 1169 pixels is 8.27 by 11.69 inches at 100 dpi.
    QImage page(827, 1169, QImage::Format_RGB32); // 100 dpi A4
    QPainter p(&page);
    one.drawPage(p, 0, QRectF(page.rect()));
    p.end();
    // Cell A1 sits at the margins (0.75", 1") and is filled.
    EXPECT_EQ(page.pixel(75 + 10, 100 + 5) & 0xFFFFFF, 0x00CC00u);
    // Pixel (20, 20) lies in the margin and stays white.
    EXPECT_EQ(page.pixel(20, 20) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(TBookPrint, PrintPropertiesBelongToTheActiveSheetAndNoColorDropsFills) {
    BookFixture f;
    f.book.setNumSheets(2);
    f.book.setProperty("PrintLandscape", true);
    // A scale of 5 is stored as 10, the lowest kept.
    f.book.setProperty("PrintScale", 5);
    f.book.setProperty("PrintLeftMargin", 0.5);
    f.book.setProperty("PrintHeader", QStringLiteral("Лист &P из &N"));
    const PrintSettings& ps = f.book.workbook().sheet(1).printSettings();
    EXPECT_TRUE(ps.landscape);
    EXPECT_EQ(ps.scale, 10);
    EXPECT_DOUBLE_EQ(ps.leftMargin, 0.5);
    EXPECT_EQ(f.book.property("PrintHeader").toString(), QStringLiteral("Лист &P из &N"));
    f.book.setSheet(2);
    // Sheet 2 keeps its own settings, so it is not landscape.
    EXPECT_FALSE(f.book.property("PrintLandscape").toBool());
    f.book.setSheet(1);

    Workbook& wb = f.book.workbook();
    wb.setNumber(1, 1, 1);
    wb.setFormat(1, CellRange::cell(1, 1), [](CellFormat& c) {
        c.pattern = 1;
        c.patternFg = 0x00CC00;
    });
    f.book.setProperty("PrintScale", 100);
    f.book.setProperty("PrintLandscape", false);
    // Margins and scale go back to 0.75 inches and 100, so A1's fill again lands at pixel (85,
    // 105).
    f.book.setProperty("PrintLeftMargin", 0.75);
    auto pixelOfA1 = [&] {
        PageLayout layout(wb.sheet(1));
        QImage page(827, 1169, QImage::Format_RGB32);
        QPainter p(&page);
        layout.drawPage(p, 0, QRectF(page.rect()));
        return page.pixel(75 + 10, 100 + 5) & 0xFFFFFF;
    };
    EXPECT_EQ(pixelOfA1(), 0x00CC00u);
    // With no color, fills are dropped and A1 prints white.
    f.book.setProperty("PrintNoColor", true);
    EXPECT_EQ(pixelOfA1(), 0xFFFFFFu);
}

TEST(TBookPrint, PrintsEveryPageToAPdf) {
    Workbook wb;
    for (int r = 1; r <= 150; ++r)
        wb.setEntry(r, 1, QStringLiteral("строка %1").arg(r));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sheet.pdf"));
    int printed = 0;
    {
        QPdfWriter pdf(path);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        printed = PageLayout::print(wb.sheet(1), pdf);
    }
    // The expected count comes from a layout on A4 paper in inches, the same paper the writer
    // uses.
    const int expected = PageLayout(wb.sheet(1), QSizeF(8.27, 11.69)).pageCount();
    EXPECT_GE(expected, 2);
    EXPECT_EQ(printed, expected);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // Each page object has "/Type /Page" followed by a newline, a return or a space; "/Type
    // /Pages" matches none of the three and is not counted.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") +
                  bytes.count("/Type /Page "),
              expected);
}

TEST(TBookObjects, WithPaintingOffTabsAndBoxesCatchUpWhenItIsOn) {
    BookFixture f;
    // With painting off, sheets, a drop-down and a hidden row are added.
    f.book.setRepaint(false);
    f.book.setNumSheets(3);
    Sheet& s = f.book.workbook().activeSheet();
    s.addDropDown(QStringLiteral("kind"), CellRange(2, 2, 2, 3), QStringLiteral("a;b"));
    s.setRowHidden(1, true);
    // Hiding row 1 moves row 2 up to the origin at once, while painting is still off.
    EXPECT_EQ(f.book.cellRect(2, 1).top(), f.book.layout().origin().y()); // geometry is current
    // Turning painting on builds the three tabs and places the box at B2.
    f.book.setRepaint(true);
    auto* tabs = f.book.findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->count(), 3);
    QComboBox* box = f.book.viewport()->findChild<QComboBox*>(QStringLiteral("kind"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->geometry().topLeft(), f.book.cellRect(2, 2).topLeft());
}

// A narrow print area: a long title runs on past its last column over the free paper,
// a long right-aligned text back past its first column, as both run on screen.
TEST(TBookPrint, LongTextsAreNotCutAtThePrintAreasEdge) {
    Workbook wb;
    Sheet& s = wb.sheet(1);
    // Column B is 10 * 256 wide and C is 6 * 256, so the print area B1:C3 is narrower than both
    // long texts.
    s.setColWidth(2, 10 * 256);
    s.setColWidth(3, 6 * 256);
    wb.setEntry(1, 2, QStringLiteral("Южная центральная районная больница: годовой отчет"));
    wb.setNumber(2, 3, 5);
    wb.setEntry(3, 3, QStringLiteral("Северная центральная районная больница"));
    wb.setFormat(1, CellRange::cell(3, 3), [](CellFormat& c) { c.hAlign = HAlign::Right; });
    PrintSettings ps = s.printSettings();
    ps.printArea = CellRange(1, 2, 3, 3);
    ps.leftMargin = 1.5;
    s.setPrintSettings(ps);

    PageLayout layout(s);
    QImage page(827, 1169, QImage::Format_RGB32); // 100 dpi A4
    QPainter p(&page);
    layout.drawPage(p, 0, QRectF(page.rect()));
    p.end();
    // unit converts the layout's grid units to 100 dpi pixels.
    const double unit = 100 / PageLayout::kGridDpi;
    const int left = int(ps.leftMargin * 100);
    // right is the print area's right edge on paper: the left margin plus the widths of B and C.
    const int right =
        left + int((SheetLayout::colPixels(s.colWidth(2), 100) +
                    SheetLayout::colPixels(s.colWidth(3), 100)) * unit);
    const int rowHeight = int(SheetLayout::rowPixels(s.rowHeight(1), 100) * unit);
    const int top = int(ps.topMargin * 100);
    // ink looks for dark pixels between x1 and x2 within one band of row 1's height.
    auto ink = [&](int x1, int x2, int row) {
        for (int x = std::max(0, x1); x < std::min(page.width(), x2); ++x)
            for (int y = top + (row - 1) * rowHeight; y < top + row * rowHeight; ++y)
                if (qGray(page.pixel(x, y)) < 128)
                    return true;
        return false;
    };
    // Row 1's title runs past the right edge, row 3's right-aligned text runs left into the
    // margin, and row 2's number does not spill.
    EXPECT_TRUE(ink(right + 5, right + 200, 1));
    EXPECT_TRUE(ink(0, left - 5, 3));
    EXPECT_FALSE(ink(right + 5, page.width(), 2)); // a number stays in its cell
}
