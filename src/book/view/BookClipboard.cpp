/*
 * Implements cut, copy and paste over one program-wide Copy record. copy clamps the range to the
 * used area, copies the cells into a fresh one-sheet scratch workbook at the same address and
 * records the source sheet's id. It watches the source workbook and puts tab-separated text plus a
 * fresh token on the system clipboard. paste uses the scratch cells only while the clipboard still
 * carries that token, and otherwise reads the clipboard's plain text. A cut pastes once: it moves
 * or clears the source and then empties both the scratch copy and the clipboard.
 */
#include "book/view/BookClipboard.h"

#include "book/view/TBook.h"

#include "book/io/DelimitedText.h"
#include "book/model/Workbook.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QUuid>

namespace {
// A private format whose data is the token of the latest copy; ownsClipboard matches it.
const QString kMime = QStringLiteral("application/x-zemrak-book-range");

// A field containing a tab, newline or quote is quoted with inner quotes doubled, e.g. a"b becomes
// "a""b".
QString quoted(const QString& field) {
    if (!field.contains(QLatin1Char('\t')) && !field.contains(QLatin1Char('\n')) &&
        !field.contains(QLatin1Char('"')))
        return field;
    QString q = field;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}
} // namespace

BookClipboard::BookClipboard(TBook* book) : m_view(book) {}

BookClipboard::Copy& BookClipboard::shared() {
    // A function-local static created on first use and shared by every BookClipboard.
    static Copy copy;
    return copy;
}
BookClipboard::~BookClipboard() = default;

BookClipboard::Copy::~Copy() {
    // Detaches from the source workbook so that it no longer holds this observer.
    watch(nullptr);
}

void BookClipboard::Copy::watch(Workbook* book) {
    // The previous workbook is released first, so at most one workbook is watched at a time.
    if (source)
        source->removeObserver(this);
    source = book;
    if (source)
        source->addObserver(this);
}

void BookClipboard::Copy::workbookChanged(const WorkbookChange& change) {
    // On a load or clear, the source is forgotten but the scratch cells are kept. A later paste of
    // a cut then copies without clearing anything.
    if (change.kind == WorkbookChange::Everything)
        watch(nullptr);
}

QString BookClipboard::tabText(const Workbook& book, int sheet, const CellRange& range) {
    const Sheet& s = book.sheet(sheet);
    // Example: for a whole column A with data up to row 20, lastRow is 20. On an empty sheet,
    // lastRow is 0 and max keeps row1, giving one line.
    const int lastRow = std::min(range.row2, std::max(range.row1, s.lastRow()));
    const int lastCol = std::min(range.col2, std::max(range.col1, s.lastCol()));
    QString out;
    for (int r = range.row1; r <= lastRow; ++r) {
        for (int c = range.col1; c <= lastCol; ++c) {
            if (c > range.col1)
                out += QLatin1Char('\t');
            out += quoted(s.formattedText(r, c));
        }
        // Every row ends with CR LF, the last one included.
        out += QStringLiteral("\r\n");
    }
    return out;
}

void BookClipboard::copy(const CellRange& range, bool cut) {
    Workbook& book = m_view->workbook();
    const int sheet = book.activeSheetIndex();
    // Whole rows or columns are cut down to the used part, so the copy stays small.
    CellRange r = range;
    r.row2 = std::min(r.row2, std::max(r.row1, book.sheet(sheet).lastRow()));
    r.col2 = std::min(r.col2, std::max(r.col1, book.sheet(sheet).lastCol()));
    // Each copy replaces the previous scratch workbook.
    shared().scratch = std::make_unique<Workbook>(1);
    // The copy stays at the same address, so relative references keep their targets.
    shared().scratch->copyRange(book, sheet, r, 1, r.row1, r.col1);
    shared().range = r;
    // The id, not the index, identifies the sheet, so it still resolves after sheets move.
    shared().sourceSheetId = book.sheet(sheet).id();
    shared().watch(&book);
    shared().cut = cut;
    // A new token for each copy, so an older copy's clipboard data never matches.
    shared().token = QUuid::createUuid().toByteArray();
    auto* mime = new QMimeData;
    mime->setText(tabText(book, sheet, r));
    mime->setData(kMime, shared().token);
    // The clipboard takes ownership of `mime`.
    QApplication::clipboard()->setMimeData(mime);
}

bool BookClipboard::ownsClipboard() const {
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    // Another program's copy replaces the clipboard data, so the token no longer matches and paste
    // falls back to the text.
    return shared().scratch && mime && mime->hasFormat(kMime) &&
           mime->data(kMime) == shared().token;
}

bool BookClipboard::paste(int row, int col) {
    if (ownsClipboard())
        return pasteCells(row, col);
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    if (!mime || !mime->hasText() || mime->text().isEmpty())
        return false;
    return pasteText(mime->text(), row, col);
}

bool BookClipboard::pasteCells(int row, int col) {
    Workbook& book = m_view->workbook();
    // Example: a stored range B2:C4 pasted at (10,1) gives the target A10:B12.
    const CellRange target(row, col, row + shared().range.rowCount() - 1,
                           col + shared().range.colCount() - 1);
    if (m_view->refuseProtected(target))
        return false;
    // The source is resolved only when the copy came from this workbook. A deleted source sheet
    // gives null and leaves `source` at 0.
    const Sheet* sourceSheet =
        shared().source == &book ? book.sheetById(shared().sourceSheetId) : nullptr;
    const int source = sourceSheet ? sourceSheet->index() : 0;
    book.beginUpdate();
    // A move is used only when the cut came from the active sheet; otherwise the cells are copied
    // into each group sheet and the source is cleared afterwards.
    if (shared().cut && source && source == book.activeSheetIndex()) {
        // A cut moves the cells, and references to them follow.
        book.moveRange(source, shared().range, row - shared().range.row1,
                       col - shared().range.col1);
    } else {
        for (int s : book.editGroup())
            book.copyRange(*shared().scratch, 1, shared().range, s, row, col);
        if (shared().cut && source)
            book.clearRange(source, shared().range, ClearWhat::All);
    }
    book.endUpdate();
    // After a cut, ownsClipboard is false and the cleared clipboard has no text, so a second paste
    // returns false.
    if (shared().cut) {
        // A cut pastes once.
        shared().cut = false;
        shared().scratch.reset();
        QApplication::clipboard()->clear();
    }
    m_view->setSelection(row, col, target.row2, target.col2);
    return true;
}

bool BookClipboard::pasteText(const QString& text, int row, int col) {
    Workbook& book = m_view->workbook();
    // Example: "a\tb\r\nc\r\n" becomes lines "a\tb", "c", "". Trimming the trailing empty line
    // gives rows 2, and the first line's single tab gives cols 2.
    const QStringList lines = QString(text).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    int rows = int(lines.size());
    while (rows > 0 && lines[rows - 1].isEmpty())
        --rows;
    int cols = 1;
    for (int i = 0; i < rows; ++i)
        cols = std::max(cols, int(lines[i].count(QLatin1Char('\t'))) + 1);
    // Text made only of line breaks leaves no rows.
    if (rows == 0)
        return false;
    const CellRange target(row, col, row + rows - 1, col + cols - 1);
    if (m_view->refuseProtected(target))
        return false;
    DelimitedText::ReadOptions options;
    options.startRow = row;
    options.startCol = col;
    book.beginUpdate();
    for (int s : book.editGroup())
        DelimitedText::read(book, s, text, options);
    book.endUpdate();
    m_view->setSelection(row, col, target.row2, target.col2);
    return true;
}
