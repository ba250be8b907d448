/*
 * Holds one file's import. The constructor picks the source from the file suffix; open reads the
 * file into m_preview, and for CSV it may switch to commas. reread reads a text file again with
 * the wizard options, keeping the user's column widths, and resets the column assignments tied to
 * m_preview. finish runs the column check, placement's prepare, the identification write and put,
 * in that order.
 */
#include "import/ImportSession.h"

#include "import/DbfPreview.h"
#include "table/IdentModel.h"
#include "core/Prompter.h"

#include <QFileInfo>

ImportSession::ImportSession(QString path) : m_path(std::move(path)) {
    // The suffix is compared in upper case. Anything but DBF or CSV is read as plain lines.
    const QString ext = QFileInfo(m_path).suffix().trimmed().toUpper();
    m_source = ext == QLatin1String("DBF")   ? Source::Dbf
               : ext == QLatin1String("CSV") ? Source::Csv
                                             : Source::Text;
    if (m_source == Source::Text)
        m_options.linesOnly = true;
}

bool ImportSession::open(QString* error) {
    // Reset so the flag tells about this open only.
    m_unknownFormat = false;
    if (m_source == Source::Dbf)
        return DbfPreview::read(m_path, m_preview, error, &m_unknownFormat);
    if (!reread(error))
        return false;
    // A CSV read at ";" into one column and looking comma-separated is read again at ",". If that
    // read fails, the ";" read is repeated and its error is the one reported, with
    // m_commaSeparated left false.
    if (m_source == Source::Csv && m_preview.sheet(1).lastCol() <= 1 && seemsCommaSeparated()) {
        m_options.separator = ',';
        QString atCommas;
        m_commaSeparated = reread(&atCommas);
        if (!m_commaSeparated) { // split at commas it cannot be read: as it was at ";"
            m_options.separator = ';';
            return reread(error);
        }
    }
    return true;
}

QString ImportSession::commaHint() {
    return QStringLiteral("В файле нет точек с запятой, но есть запятые: похоже, поля разделены "
                          "запятыми. Проверьте разделитель.");
}

// Split at ";" into one column: when a line holds a comma that is no decimal comma of a
// number, the fields are most likely separated by commas.
bool ImportSession::seemsCommaSeparated() {
    const Sheet& s = m_preview.sheet(1);
    for (int r = 1; r <= s.lastRow(); ++r) {
        // Only text cells of the first column are looked at.
        if (s.type(r, 1) != 2) // numbers keep no comma
            continue;
        const QString line = s.text(r, 1);
        bool number = false;
        // "3,5" reads as a number and proves nothing; "a,b" does not, so it counts as
        // comma-separated.
        QString(line).replace(',', '.').trimmed().toDouble(&number);
        if (line.contains(',') && !number)
            return true;
    }
    return false;
}

QList<TextEncoding::Encoding> ImportSession::fileFormats() {
    using E = TextEncoding::Encoding;
    return {E::Windows1251, E::Cp866, E::Utf8, E::Utf16};
}

bool ImportSession::reread(QString* error) {
    if (m_source == Source::Dbf)
        return true;
    // A .prn or any other name reads as text.
    QString path = m_path;
    ExternalFile::Result result;
    Workbook fresh;
    // A path of unknown kind is not read: the format flag is set and the error text cleared.
    const bool ok = ExternalFile::kindOf(path) == ExternalFile::Kind::Unknown
                        ? false
                        : ExternalFile::read(fresh, path, error, m_options, &result);
    if (!ok) {
        m_unknownFormat = result.unknownFormat;
        if (ExternalFile::kindOf(path) == ExternalFile::Kind::Unknown) {
            m_unknownFormat = true;
            if (error)
                error->clear();
        }
        return false;
    }
    m_encoding = result.encoding;
    // The column widths the user set for fixed-width fields outlive the re-reading.
    Sheet& to = fresh.sheet(1);
    const Sheet& from = m_preview.sheet(1);
    // Widths that differ are taken from the old preview for every column up to kMaxCols.
    for (int c = 1; c <= kMaxCols; ++c)
        if (from.colWidth(c) != to.colWidth(c))
            to.setColWidth(c, from.colWidth(c));
    // The assignments referred to the old preview's columns, so they are dropped.
    m_preview.swapContents(fresh);
    m_columns.reset();
    return true;
}

QList<int> ImportSession::columnWidthsInCharacters() const {
    QList<int> widths;
    const Sheet& s = m_preview.sheet(1);
    for (int c = 1; c <= kMaxCols; ++c)
        widths.append(std::max(1, int(s.colWidth(c) / 256)));
    return widths;
}

void ImportSession::deleteColumn(int col) {
    m_preview.deleteCols(1, col, 1);
    // The column assignments shift with the preview so they stay on the same data.
    m_columns.columnDeleted(col);
}

void ImportSession::deleteRow(int row) {
    m_preview.deleteRows(1, row, 1);
}

ImportSession::Outcome ImportSession::finish(TdmMSSQL& dm, IdentModel& table, Prompter& prompter,
                                             QStringList* protocol) {
    // A non-empty protocol returns before prepare, so nothing is asked or written.
    if (m_columns.any()) {
        const QStringList lines = m_columns.check(dm, startRow);
        if (!lines.isEmpty()) {
            if (protocol)
                *protocol = lines;
            return Outcome::Protocol;
        }
    }
    // Asked before the identification is written, so that "No" leaves the table whole.
    if (!ImportPlacement::prepare(table, m_preview, startRow, target, prompter))
        return Outcome::Stopped;
    // write removes the identification columns from the preview, so put places only the data
    // columns.
    if (m_columns.any())
        m_columns.write(table, startRow);
    ImportPlacement::put(table, m_preview, startRow, target);
    return Outcome::Done;
}

// " 5 " gives 5, "0" or blank gives 1, and "-3" or "abc" are refused with a message.
bool ImportSession::parseStartRow(const QString& text, int* row, QString* message) {
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        *row = 1;
        return true;
    }
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok) {
        *message = QStringLiteral("Должно быть введено число");
        return false;
    }
    if (n < 0) {
        *message = QStringLiteral("Должно быть введено число > 0");
        return false;
    }
    *row = n == 0 ? 1 : n;
    return true;
}
