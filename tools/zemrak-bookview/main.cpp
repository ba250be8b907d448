// zemrak-bookview [FILE.vts] [--png OUT.png] [--page-png OUT.png] [--pdf OUT.pdf] [--sheet N]
// Shows a workbook in a bare TBook window, so the control can be looked at alone.
// Without a file it shows a small sample table; --png renders the window to an image
// and exits (works with QT_QPA_PLATFORM=offscreen).
#include "core/CommandLine.h"
#include "core/platform/Console.h"
#include "core/ConsolePrompter.h"
#include "book/view/PageLayout.h"
#include "book/view/PdfExport.h"
#include "book/view/PngExport.h"
#include "core/platform/ProcessSignals.h"
#include "book/view/TBook.h"
#include "book/io/NativeFormat.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>

#include <optional>

namespace {

// Fills sheet 1 with a small table: a merged bold title in row 1, headings in row 3, six rows of
// figures in rows 4..9 and totals in row 10. It also adds a wrapped note, a drop-down, a hidden
// row and frozen panes. In row 4, the growth cell =D4/C4*100 works on 1250 and 1200 and gives
// about 104.2.
void buildSample(Workbook& book) {
    book.reset(3);
    Sheet& s = book.sheet(1);
    book.setEntry(1, 1, 2, QStringLiteral("Численность работников по отраслям"));
    book.setFormat(1, CellRange::cell(1, 2), [](CellFormat& f) {
        f.font.bold = true;
        f.font.size = 12;
    });
    const QStringList heads = {QStringLiteral("Отрасль"), QStringLiteral("2025"),
                               QStringLiteral("2026"), QStringLiteral("Рост, %")};
    for (int i = 0; i < heads.size(); ++i)
        book.setEntry(1, 3, 2 + i, heads[i]);
    s.setRowHeading(3, QStringLiteral("---"));
    book.setFormat(1, CellRange(3, 2, 3, 5), [](CellFormat& f) {
        f.pattern = 1;
        f.patternFg = 0xC6D9F1;
        f.font.bold = true;
        f.hAlign = HAlign::Center;
        f.wordWrap = true;
        f.bottom = {BorderStyle::Medium, 0};
    });
    const QStringList names = {
        QStringLiteral("Промышленность"), QStringLiteral("Сельское хозяйство"),
        QStringLiteral("Строительство"),  QStringLiteral("Транспорт"),
        QStringLiteral("Торговля"),       QStringLiteral("Образование")};
    for (int i = 0; i < names.size(); ++i) {
        const int r = 4 + i;
        book.setEntry(1, r, 2, names[i]);
        // Column C grows by 137 and D by 121 per row. Row 10 therefore sums to 9255 and 9315, and
        // its growth =D10/C10*100 shows 100.6 in the "0.0" format.
        book.setNumber(1, r, 3, 1200 + 137 * i);
        book.setNumber(1, r, 4, 1250 + 121 * i);
        book.setFormula(1, r, 5, QStringLiteral("=D%1/C%1*100").arg(r));
    }
    book.setEntry(1, 10, 2, QStringLiteral("Итого"));
    book.setFormula(1, 10, 3, QStringLiteral("=SUM(C4:C9)"));
    book.setFormula(1, 10, 4, QStringLiteral("=SUM(D4:D9)"));
    book.setFormula(1, 10, 5, QStringLiteral("=D10/C10*100"));
    book.setNumberFormat(1, CellRange(4, 5, 10, 5), QStringLiteral("0.0"));
    book.setNumberFormat(1, CellRange(4, 3, 10, 4), QStringLiteral("#,##0"));
    book.setFormat(1, CellRange(10, 2, 10, 5), [](CellFormat& f) {
        f.font.bold = true;
        f.top = {BorderStyle::Thin, 0};
        f.pattern = 1;
        f.patternFg = 0xFFF2CC;
    });
    // The merged range starts at the title cell (1, 2), which is then centred across columns 2..5.
    s.addMergedRange(CellRange(1, 2, 1, 5));
    book.setFormat(1, CellRange::cell(1, 2), [](CellFormat& f) { f.hAlign = HAlign::Center; });
    book.setEntry(1, 14, 2,
                  QStringLiteral("Примечание: длинный текст переносится по словам внутри ячейки"));
    book.setFormat(1, CellRange::cell(14, 2), [](CellFormat& f) {
        f.wordWrap = true;
        f.vAlign = VAlign::Top;
        f.pattern = 4;
        f.patternFg = 0xBBBBBB;
    });
    s.setRowHeight(14, 700);
    s.setColWidth(2, 24 * 256);
    s.setRowHeight(3, 500);
    // Row 2 holds nothing and is hidden.
    s.setRowHidden(2, true);
    s.addDropDown(QStringLiteral("tip"), CellRange(12, 3, 12, 4),
                  QStringLiteral("Показатель;Признак;Объект;Разрез;Период"));
    book.setEntry(1, 12, 2, QStringLiteral("Вид заголовка:"));
    SheetOptions o = s.options();
    // The first three rows (title and headings) and the first two columns stay in place while
    // scrolling.
    o.frozenRows = 3;
    o.frozenCols = 2;
    s.setOptions(o);
    // The sample starts unmodified, although every step above changed it.
    book.setModified(false);
}

int failWith(const QString& message) {
    Console::write(Console::Stream::Error,
                   QStringLiteral("zemrak-bookview: ") + message + QLatin1Char('\n'));
    return 1;
}

// The whole number an option gives; nothing, and said, when it is not one.
std::optional<int> numberOption(const CommandLine& cli, const QString& option,
                                const QString& what) {
    bool number = false;
    const int n = cli.value(option).toInt(&number);
    // The message is written here, so callers just return 1 on nullopt.
    if (!number) {
        failWith(QStringLiteral("%1 должен быть числом, а не \"%2\"").arg(what, cli.value(option)));
        return std::nullopt;
    }
    return n;
}

} // namespace

int main(int argc, char** argv) {
    ProcessSignals::prepare(ProcessSignals::Termination::EndAtOnce);
    const QString png = QStringLiteral("png"), sheet = QStringLiteral("sheet"),
                  zoom = QStringLiteral("zoom"), select = QStringLiteral("select"),
                  page = QStringLiteral("page-png"), pdf = QStringLiteral("pdf");
    CommandLine cli(
        QStringLiteral("zemrak-bookview"), QStringLiteral("[ФАЙЛ.vts] [параметры]"),
        QStringLiteral("Рабочая книга в отдельном окне, в PNG или в PDF; без файла — образец."),
        {{png, QStringLiteral("ФАЙЛ.png"), QStringLiteral("снимок окна в файл, затем выход")},
         {page, QStringLiteral("ФАЙЛ.png"),
          QStringLiteral("первая печатная страница в файл, затем выход")},
         {pdf, QStringLiteral("ФАЙЛ.pdf"), QStringLiteral("напечатать лист в PDF, затем выход")},
         {sheet, QStringLiteral("N"), QStringLiteral("активный лист")},
         {zoom, QStringLiteral("ПРОЦЕНТ"), QStringLiteral("масштаб, в процентах")},
         {select, QStringLiteral("ДИАПАЗОН"), QStringLiteral("выделение, например C4:D6")}},
        1);
    // Help is answered from argc and argv before the QApplication is built.
    if (cli.answerHelp(argc, argv))
        return 0;
    QApplication app(argc, argv);
    // Parse errors end with 2; every later failure ends with 1.
    if (!cli.parse(app.arguments().mid(1))) {
        ConsolePrompter::printUsage(QStringLiteral("zemrak-bookview"), cli.error());
        return 2;
    }

    TBook book;
    book.resize(900, 420);
    if (cli.positionalArguments().isEmpty()) {
        buildSample(book.workbook());
    } else {
        Workbook loaded;
        QString error;
        // Only the native .vts format is read. The loaded contents are swapped into the window's
        // workbook.
        if (!NativeFormat::loadFile(loaded, cli.positionalArguments().first(), &error))
            return failWith(error);
        book.workbook().swapContents(loaded);
    }
    if (cli.isSet(sheet)) {
        const std::optional<int> number = numberOption(cli, sheet, QStringLiteral("номер листа"));
        if (!number)
            return 1;
        const int n = *number;
        // Sheets count from 1: in a book of three sheets, --sheet 0 and --sheet 4 are both
        // refused, and the message gives the count.
        if (n < 1 || n > book.workbook().sheetCount())
            return failWith(QStringLiteral("в книге нет листа %1 (листов: %2)")
                                .arg(n)
                                .arg(book.workbook().sheetCount()));
        book.setSheet(n);
    }
    QString error;
    // The exports end the program before the window is set up. --pdf wins over --page-png, and
    // either one wins over --png, so --zoom and --select only affect the window and its --png
    // snapshot. A PdfExport result above zero counts as success.
    if (cli.isSet(pdf))
        return PdfExport::write(book.workbook().activeSheet(), cli.value(pdf), &error) > 0
                   ? 0
                   : failWith(error);
    if (cli.isSet(page)) {
        const PageLayout pages(book.workbook().activeSheet());
        QImage image(827, 1169, QImage::Format_RGB32); // A4 at 100 dpi
        QPainter p(&image);
        // Page 0, the first printed page, is drawn to fill the whole image.
        pages.drawPage(p, 0, QRectF(image.rect()));
        p.end();
        return PngExport::write(image, cli.value(page), &error) ? 0 : failWith(error);
    }
    book.setShowEditBar(true);
    // The active cell is set to (5, 3) whatever file is shown.
    book.setActiveCell(5, 3);
    if (cli.isSet(zoom)) {
        const std::optional<int> percent = numberOption(cli, zoom, QStringLiteral("масштаб"));
        if (!percent)
            return 1;
        book.setViewScale(*percent);
    }
    // Any value of ZEMRAK_BOOKVIEW_FORMULAS, even an empty one, switches the formula display on.
    if (qEnvironmentVariableIsSet("ZEMRAK_BOOKVIEW_FORMULAS"))
        book.setShowFormulas(true);
    if (cli.isSet(select))
        book.setSelectionText(cli.value(select));
    book.show();
    if (cli.isSet(png)) {
        // Pending events are processed once, so the shown window is laid out and painted before
        // grab() takes it.
        app.processEvents();
        return PngExport::write(book.grab().toImage(), cli.value(png), &error) ? 0
                                                                               : failWith(error);
    }
    // Without --png, the window stays until it is closed, and app.exec() gives the exit code.
    return app.exec();
}
