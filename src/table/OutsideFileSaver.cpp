/*
 * Writes the workbook, or a copy of its active sheet alone, to a file in the format the user
 * picks. saveAs builds the offered list, adding HTML only when a writer was set, asks for the
 * format and then the path, and passes both to write. write settles the text encoding for the two
 * text formats first. It then either copies the active sheet into a one-sheet scratch workbook or
 * writes the whole book through writeWhole, and reports any failure itself. The encoder kept in
 * m_textEncoder is read by writeWhole, so it is set before each text write.
 */
#include "table/OutsideFileSaver.h"

#include "book/io/DelimitedText.h"
#include "book/io/NativeFormat.h"
#include "book/model/Workbook.h"
#include "core/CodePages.h"
#include "core/Prompter.h"
#include "table/TableLayout.h"

#include <QFileInfo>

#ifdef ZEMRAK_HAS_XLSX
#include "book/io/XlsxWriter.h"
#endif

namespace {

const QString kDialogCaption = QStringLiteral("Сохранить как внешний файл");

// Without XLSX support this returns false and leaves the error empty, so write reports the failure
// with no reason.
bool writeExcel([[maybe_unused]] const Workbook& book, [[maybe_unused]] const QString& path,
                [[maybe_unused]] QString* error) {
#ifdef ZEMRAK_HAS_XLSX
    return XlsxWriter::writeFile(book, path, error);
#else
    return false;
#endif
}

} // namespace

OutsideFileSaver::OutsideFileSaver(Workbook& book, Prompter& prompter)
    : m_book(book), m_prompter(prompter) {}

bool OutsideFileSaver::excelAvailable() {
#ifdef ZEMRAK_HAS_XLSX
    return true;
#else
    return false;
#endif
}

// Only whole-workbook formats come back: "txt" maps to the formatted Text format, and "xlsx" gives
// nullopt when Excel support is absent. The suffix is lowercased, so "Book.XLSX" gives Excel.
std::optional<OutsideFileSaver::Format> OutsideFileSaver::formatOfFile(const QString& path) {
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("vts"))
        return Format::Native;
    if (ext == QLatin1String("xlsx") && excelAvailable())
        return Format::Excel;
    if (ext == QLatin1String("txt"))
        return Format::Text;
    return std::nullopt;
}

// The order follows the captions table. With Excel the two inserts turn [Native, Text, TextPlain,
// SheetNative] into [Native, Excel, Text, TextPlain, SheetExcel, SheetNative]; the second index
// already counts the first insert.
QList<OutsideFileSaver::Format> OutsideFileSaver::offered() {
    QList<Format> formats{Format::Native, Format::Text, Format::TextPlain, Format::SheetNative};
    if (excelAvailable()) {
        formats.insert(1, Format::Excel);
        formats.insert(4, Format::SheetExcel);
    }
    return formats;
}

namespace {

struct FormatName {
    OutsideFileSaver::Format format;
    const char16_t* caption;
    const char16_t* pattern;
};

using F = OutsideFileSaver::Format;
// nameOf finds an entry here by a linear scan; a format without an entry gets an empty caption and
// filter.
constexpr FormatName kFormatNames[] = {
    {F::Native, u"Земрак 3.0 (*.VTS)", u"*.VTS"},
    {F::Excel, u"Excel (*.XLSX)", u"*.XLSX"},
    {F::Text, u"Текст с разделителями (*.TXT)", u"*.TXT"},
    {F::TextPlain, u"Текст с разделителями (без форматирования)", u"*.TXT"},
    {F::Html, u"HTML", u"*.HTM"},
    {F::SheetExcel, u"Лист Excel (*.XLSX)", u"*.XLSX"},
    {F::SheetNative, u"Лист Земрак 3.0 (*.VTS)", u"*.VTS"},
};

const FormatName* nameOf(OutsideFileSaver::Format format) {
    for (const FormatName& n : kFormatNames)
        if (n.format == format)
            return &n;
    return nullptr;
}

} // namespace

QString OutsideFileSaver::caption(Format format) {
    const FormatName* n = nameOf(format);
    return n ? QString::fromUtf16(n->caption) : QString();
}

QString OutsideFileSaver::filter(Format format) {
    const FormatName* n = nameOf(format);
    // Caption and pattern are joined by a bar, e.g. "HTML|*.HTM".
    return n ? caption(format) + QLatin1Char('|') + QString::fromUtf16(n->pattern) : QString();
}

bool OutsideFileSaver::saveAs() {
    QList<Format> formats = offered();
    // HTML goes right after TextPlain, e.g. at index 4 when Excel is offered.
    if (m_htmlWriter)
        formats.insert(formats.indexOf(Format::TextPlain) + 1, Format::Html);
    QStringList captions;
    for (const Format f : formats)
        captions << caption(f);
    const int chosen = m_prompter.choose(kDialogCaption, captions, 0);
    // A negative or out-of-range choice returns false without asking for a file.
    if (chosen < 0 || chosen >= formats.size())
        return false;
    const Format format = formats[chosen];
    const QString path = m_prompter.saveFileName(kDialogCaption, {}, filter(format));
    if (path.isEmpty())
        return false;
    return write(format, path);
}

// Only sheet 1 is scanned, the sheet the text formats write, and each field is rendered as the
// writer will render it. The first cell Windows-1251 cannot hold asks once, with No as the
// default. Agreeing switches the whole file to UTF-8 without checking the remaining cells.
bool OutsideFileSaver::chooseTextEncoding(bool formatted) {
    m_textEncoder = [](const QString& text) { return EncodeText(CodePage::Win1251, text); };
    const Sheet& s = m_book.sheet(1);
    for (int r = 1; r <= s.lastRow(); ++r)
        for (int c = 1; c <= s.lastCol(); ++c) {
            if (CanEncode(CodePage::Win1251, DelimitedText::field(s, r, c, formatted)))
                continue;
            if (!m_prompter.confirm(QStringLiteral("Текст ячейки %1 нельзя записать в кодировке "
                                                   "Windows-1251.\r\nЗаписать файл в "
                                                   "кодировке UTF-8 ?")
                                        .arg(cellName(r, c)),
                                    Answer::No))
                return false;
            // The mark lets the programs that read the file tell UTF-8 from Windows-1251.
            m_textEncoder = [](const QString& text) {
                return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
            };
            return true;
        }
    return true;
}

bool OutsideFileSaver::write(Format format, const QString& path) {
    // Texts are exchanged in Windows-1251; a text it cannot hold is never written lossily.
    if ((format == Format::Text || format == Format::TextPlain) &&
        !chooseTextEncoding(format == Format::Text))
        return false;
    bool ok = false;
    QString reason;
    // The sheet formats write a scratch copy, so m_book and its active sheet are left as they
    // were.
    if (format == Format::SheetExcel || format == Format::SheetNative) {
        Workbook scratch(1);
        copyActiveSheet(m_book, scratch);
        ok = format == Format::SheetNative ? NativeFormat::saveFile(scratch, path, &reason)
                                           : writeExcel(scratch, path, &reason);
    } else {
        ok = writeWhole(format, path, &reason);
    }
    // The writer's reason, when it gave one, follows the message after a blank line.
    if (!ok)
        m_prompter.error(QStringLiteral("Невозможно создать файл") +
                         (reason.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + reason));
    return ok;
}

// Sheet 1 is made active for the write, and the caller's active sheet is restored whether the
// write succeeded or not. Both text formats write sheet 1 with tab separators: formatted for Text,
// plain for TextPlain.
bool OutsideFileSaver::writeWhole(Format format, const QString& path, QString* error) {
    const int active = m_book.activeSheetIndex();
    m_book.setActiveSheet(1);
    bool ok = false;
    switch (format) {
    case Format::Native:
        ok = NativeFormat::saveFile(m_book, path, error);
        break;
    case Format::Excel:
        ok = writeExcel(m_book, path, error);
        break;
    case Format::Text:
        ok = DelimitedText::writeFile(m_book, 1, true, path, '\t', error, m_textEncoder);
        break;
    case Format::TextPlain:
        ok = DelimitedText::writeFile(m_book, 1, false, path, '\t', error, m_textEncoder);
        break;
    case Format::Html:
        ok = m_htmlWriter && m_htmlWriter(path, error);
        break;
    // The sheet formats are handled by write; reaching here gives false with no reason.
    default:
        break;
    }
    m_book.setActiveSheet(active);
    return ok;
}

// The target is reset to one sheet and takes the source's default font, row height and column
// width, then the used range from A1 and the heights, widths and hidden flags of its rows and
// columns.
void OutsideFileSaver::copyActiveSheet(const Workbook& from, Workbook& to) {
    const Sheet& source = from.activeSheet();
    to.reset(1);
    Sheet& target = to.sheet(1);
    target.setDefaultFont(source.defaultFont());
    target.setDefaultRowHeight(source.defaultRowHeight());
    target.setDefaultColWidth(source.defaultColWidth());
    const int lastRow = source.lastRow();
    const int lastCol = source.lastCol();
    // An empty sheet copies no cells, but the defaults and the layout cell are still set.
    if (lastRow >= 1 && lastCol >= 1)
        to.copyRange(from, source.index(), CellRange(1, 1, lastRow, lastCol), 1, 1, 1);
    // The layout cell is read from sheet 1 of the source whichever sheet is active.
    const Sheet& first = from.sheet(1);
    to.setText(1, TableLayout::kLayoutRow, TableLayout::kLayoutCol,
               first.text(TableLayout::kLayoutRow, TableLayout::kLayoutCol));
    for (int r = 1; r <= lastRow; ++r) {
        target.setRowHeight(r, source.rowHeight(r));
        target.setRowHidden(r, source.rowHidden(r));
    }
    for (int c = 1; c <= lastCol; ++c) {
        target.setColWidth(c, source.colWidth(c));
        target.setColHidden(c, source.colHidden(c));
    }
    // Of the sheet options only protection is carried over; the rest stay as the reset left them.
    SheetOptions o = target.options();
    o.protection = source.options().protection;
    target.setOptions(o);
}
