/*
 * Turns a chosen file and its file type into one of four outcomes: replacing the table's workbook,
 * building a table from a foreign workbook, merging a sheet, or preparing an import session. Each
 * path that changes the table first reads the file into a separate Workbook. Read errors are
 * therefore reported before the user is asked to confirm anything, and the open table stays
 * untouched. holdsData decides whether a replacement needs confirmation. IdentModel::readGeometry
 * is called before the table's geometry is consulted and again after a replacement.
 */
#include "import/ExternalFileOpener.h"

#include "import/ForeignTable.h"
#include "table/IdentModel.h"
#include "import/ImportSession.h"
#include "core/Prompter.h"
#include "import/SheetMerge.h"
#include "book/io/ExternalFile.h"
#include "book/io/NativeFormat.h"
#include "book/model/Workbook.h"

#include <QFileInfo>
#include <QStringList>

using namespace TableLayout;

namespace {

bool isNative(const QString& path) {
    // Only the extension decides. It is compared with "VTS" ignoring case and surrounding spaces,
    // so "table.Vts" counts as native.
    return QFileInfo(path).suffix().trimmed().compare(QLatin1String("VTS"), Qt::CaseInsensitive) ==
           0;
}

// A saved table or sheet may come in our own format or in another program's workbook.
// What the read had to leave out (a sheet larger than ours) is said once it is done.
bool readBook(const QString& path, Workbook& book, QString* error, Prompter& prompter) {
    if (isNative(path))
        return NativeFormat::loadFile(book, path, error);
    ExternalFile::Result result;
    if (!ExternalFile::read(book, path, error, {}, &result))
        return false;
    if (!result.warnings.isEmpty())
        prompter.message(result.warnings.join(QStringLiteral("\r\n")), {}, PromptIcon::Warning);
    return true;
}

// Returns whether any cell from firstRow and firstCol onwards is non-empty, scanning each row up
// to its own last column. The single cell (skipRow, skipCol) is ignored; the default 0, 0 skips
// nothing when the scan starts at row and column 1 or later.
bool anyContent(const Sheet& s, int firstRow, int firstCol, int skipRow = 0, int skipCol = 0) {
    for (int r = firstRow; r <= s.lastRow(); ++r)
        for (int c = firstCol; c <= s.lastColInRow(r); ++c)
            if ((r != skipRow || c != skipCol) && s.type(r, c) != 0)
                return true;
    return false;
}

// Anything the user made: a cell of an instance sheet besides the layout cell, or
// identification of the side or the header (the captions of the slots do not count).
bool holdsData(IdentModel& model) {
    // Geometry is refreshed so that the instance count and header rows match the workbook as it is
    // now.
    model.readGeometry();
    const Workbook& book = model.book();
    for (int s = 1; s <= model.instanceCount(); ++s)
        if (anyContent(book.sheet(s), 1, 1, kLayoutRow, kLayoutCol))
            return true;
    // On the identification sheets only rows below the header count, starting at kSideCol or
    // kFirstDataCol.
    const int below = model.lastHeaderRow() + 1;
    return anyContent(book.sheet(model.rowIdentSheet()), below, kSideCol) ||
           anyContent(book.sheet(model.colIdentSheet()), below, kFirstDataCol);
}

// A table's workbook: one instance sheet or more, the two identification sheets and a
// layout cell that gives the title and header row counts.
bool isTableBook(const Workbook& book) {
    // Fewer than three sheets cannot hold an instance sheet plus both identification sheets.
    if (book.sheetCount() < 3)
        return false;
    const QString layout = book.sheet(1).text(kLayoutRow, kLayoutCol);
    const int title = IdentModel::layoutField(layout, 1);
    // Field 1 of the layout text must be a title count from 1 to kMaxTitleRows, and field 7 must
    // be at least 1.
    return title >= 1 && title <= kMaxTitleRows && IdentModel::layoutField(layout, 7) >= 1;
}

QString withDetail(const QString& message, const QString& detail) {
    return detail.isEmpty() ? message : message + QStringLiteral("\r\n") + detail;
}

} // namespace

ExternalFileOpener::ExternalFileOpener(IdentModel& table, Prompter& prompter,
                                       InstanceSheets* sheets)
    : m_table(table), m_prompter(prompter), m_sheets(sheets) {}

QString ExternalFileOpener::filter() {
    // The seven entries are in FileType order, and chooseFile casts the picked index straight to
    // FileType. Adding or moving an entry means changing the enum the same way.
    return QStringLiteral("Земрак 3.0 (*.vts);;"
                          "Земрак 3.0 (*.xlsx *.ods *.xls);;"
                          "Книги Excel, OpenDocument (*.xlsx *.xlsm *.xltx *.xltm *.ods *.xls);;"
                          "Текстовые файлы (*.txt *.prn *.csv);;"
                          "dBase (*.dbf);;"
                          "Лист Земрак (*.vts);;"
                          "Лист Земрак (*.xlsx *.ods *.xls)");
}

QString ExternalFileOpener::replaceQuestion() {
    return QStringLiteral("Таблица содержит данные. Они будут заменены содержимым файла.\r\n"
                          "Продолжить ?");
}

ExternalFileOpener::FileType ExternalFileOpener::typeOf(const QString& path) {
    // This never yields TableBook, Sheet or SheetBook; those are reached only by picking their
    // entry. Any extension the external reader does not know is taken for dBase.
    if (isNative(path))
        return FileType::Table;
    switch (ExternalFile::kindOf(path)) {
    case ExternalFile::Kind::Xlsx:
    case ExternalFile::Kind::Ods:
    case ExternalFile::Kind::Xls:
        return FileType::ForeignBook;
    case ExternalFile::Kind::Csv:
    case ExternalFile::Kind::Text:
        return FileType::Text;
    case ExternalFile::Kind::Unknown:
        break;
    }
    return FileType::Dbf;
}

ExternalFileOpener::Choice ExternalFileOpener::chooseFile(const QString& folder) {
    int type = -1;
    Choice c;
    c.path = m_prompter.openTypedFileName(caption(), folder, filter(), &type);
    // The type stays -1 when the dialog reports no entry, and then, like any index past the list,
    // falls back to the extension. On cancel the path is empty and run ignores the type.
    const int types = int(filter().split(QStringLiteral(";;")).size());
    c.type = type >= 0 && type < types ? FileType(type) : typeOf(c.path);
    return c;
}

ExternalFileOpener::Result ExternalFileOpener::run(const QString& folder) {
    const Choice c = chooseFile(folder);
    return c.path.isEmpty() ? Result::Nothing : open(c.path, c.type);
}

ExternalFileOpener::Result ExternalFileOpener::open(const QString& path, FileType type) {
    switch (type) {
    case FileType::Table:
    case FileType::TableBook:
        return replaceTable(path);
    case FileType::ForeignBook:
        return buildFromForeign(path);
    case FileType::Sheet:
    case FileType::SheetBook:
        return mergeSheet(path);
    case FileType::Text:
    case FileType::Dbf:
        break;
    }
    // Text and dBase files end up here.
    return importWindow(path);
}

ExternalFileOpener::Result ExternalFileOpener::importWindow(const QString& path) {
    // The session is kept only when it opens. On failure it is reset, so session() is null and the
    // caller gets Nothing.
    m_session = std::make_unique<ImportSession>(path);
    QString error;
    if (!m_session->open(&error)) {
        // "Unknown format" only when it is so; otherwise the cause alone.
        const QString what = m_session->unknownFormat()
                                 ? QStringLiteral("Ошибка при импорте - неизвестный формат")
                                 : QStringLiteral("Ошибка при импорте");
        m_session.reset();
        m_prompter.error(withDetail(what, error));
        return Result::Nothing;
    }
    return Result::ImportWindow;
}

bool ExternalFileOpener::confirmReplace() {
    // An empty table asks nothing. Otherwise the question defaults to No, and a refusal cancels
    // the replacement.
    return !holdsData(m_table) || m_prompter.confirm(replaceQuestion(), Answer::No);
}

ExternalFileOpener::Result ExternalFileOpener::replaceTable(const QString& path) {
    Workbook loaded;
    QString error;
    // The read and the shape check come before the confirmation, so the user is never asked about
    // a file that would be refused.
    if (!readBook(path, loaded, &error, m_prompter) || !isTableBook(loaded)) {
        // The open table stays as it was: a failed read never costs the user a table.
        m_prompter.error(
            withDetail(QStringLiteral("Ошибка при открытии. Возможен неверный формат"), error));
        return Result::Nothing;
    }
    if (!confirmReplace())
        return Result::Nothing;
    // A second IdentModel reads the loaded workbook's own geometry, which decides which header
    // rows get the "---" heading on each instance sheet.
    IdentModel file(loaded, m_prompter);
    file.readGeometry();
    for (int s = 1; s <= file.instanceCount(); ++s)
        for (int r = kFirstHeaderRow; r <= file.lastHeaderRow(); ++r)
            loaded.sheet(s).setRowHeading(r, QStringLiteral("---"));
    // The replaced table opens on sheet 1, with its cursor on the first body row and the first
    // data column.
    loaded.setActiveSheet(1);
    SheetOptions o = loaded.sheet(1).options();
    o.activeRow = file.firstBodyRow();
    o.activeCol = kFirstDataCol;
    loaded.sheet(1).setOptions(o);
    // The step name lets the replacement be taken back as one step. Geometry is read again because
    // the workbook now has the file's layout.
    m_table.book().replaceContents(loaded, replaceStep());
    m_table.readGeometry();
    return Result::Replaced;
}

// Example: " 12 " gives 12 and " " gives 0, while "-3" and "abc" are refused with their messages
// and the text becomes "0", which the next prompt shows.
bool ExternalFileOpener::parseCount(QString& text, int* value, QString* message) {
    const QString t = text.trimmed();
    bool ok = false;
    const int n = t.isEmpty() ? 0 : t.toInt(&ok);
    if (!t.isEmpty() && !ok) {
        *message = QStringLiteral("Должно быть введено число");
        text = QStringLiteral("0");
        return false;
    }
    if (n < 0) {
        *message = QStringLiteral("Должно быть введено положительное число ");
        text = QStringLiteral("0");
        return false;
    }
    *value = n;
    return true;
}

bool ExternalFileOpener::askCount(const QString& label, int* value) {
    QString text = QStringLiteral("0");
    // Repeats until the user enters a valid count or cancels; a refused entry comes back as "0".
    for (;;) {
        if (!m_prompter.inputText(QStringLiteral("Импорт данных"), label, text))
            return false;
        QString message;
        if (parseCount(text, value, &message))
            return true;
        m_prompter.error(message);
    }
}

bool ExternalFileOpener::readFile(const QString& path, Workbook& file) {
    QString error;
    if (readBook(path, file, &error, m_prompter))
        return true;
    m_prompter.error(
        withDetail(QStringLiteral("Ошибка при открытии файла. Неверный формат"), error));
    return false;
}

ExternalFileOpener::Result ExternalFileOpener::buildFromForeign(const QString& path) {
    Workbook file;
    if (!readFile(path, file))
        return Result::Nothing;
    int titleRows = 0;
    int headerRows = 0;
    // With askCounts set, both counts come from one call. Otherwise the header count is asked only
    // after the title count was given, and cancelling either question returns Nothing before
    // anything changes.
    const bool counted = askCounts ? askCounts(file, &titleRows, &headerRows)
                                   : askCount(titleRowsLabel(), &titleRows) &&
                                         askCount(headerRowsLabel(), &headerRows);
    if (!counted)
        return Result::Nothing;
    // Several instance sheets are asked about by the build itself.
    m_table.readGeometry();
    if (m_table.instanceCount() == 1 && !confirmReplace())
        return Result::Nothing;
    return ForeignTable::build(m_table.book(), file, titleRows, headerRows, m_prompter,
                               replaceStep())
               ? Result::Replaced
               : Result::Nothing;
}

ExternalFileOpener::Result ExternalFileOpener::mergeSheet(const QString& path) {
    Workbook file;
    if (!readFile(path, file))
        return Result::Nothing;
    // m_sheets may be null; it is passed on unchanged.
    return SheetMerge::merge(m_table, file, m_prompter, m_sheets) ? Result::Merged
                                                                  : Result::Nothing;
}
