/*
 * Turns one table's workbook into records of the report file. write finds the instance sheet of
 * the object named in the parameters, reads the column numbers from the header row once, then
 * walks the visible data rows. When there is a row-code column or a per-row setting, each row
 * becomes its own record; otherwise the whole table becomes one record, and each row's number
 * gives its value position. startRecord fills the five key fields from the parameters, and
 * setValue stores a number by field position. Positions out of range and values the file refuses
 * go to the protocol instead of the file.
 */
#include "medstat/MedstatWriter.h"

#include "dbf/DbfError.h"
#include "dbf/DbfTable.h"
#include "table/IdentModel.h"
#include "table/TableLayout.h"
#include "book/model/Workbook.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kFirstValuePosition = 6; // A81 follows A1, A2, A4, A5, A6

// The lowest-numbered instance sheet of the object; 0 when none.
int objectSheet(const Workbook& book, const MedstatParams& p) {
    // Only sheets 1 to sheetCount-2 are searched, so the last two sheets are never taken; write
    // reads column marks from the last one.
    for (int s = 1; s <= book.sheetCount() - 2; ++s) {
        const Sheet& sheet = book.sheet(s);
        if (sheet.text(int(TitleRow::Object), kTitleValueCol) == p.object &&
            sheet.number(int(TitleRow::Object), kTitleExtraCol) == p.objectType)
            return s;
    }
    return 0;
}

// "3 графы", "50 граф": the value fields the file has.
QString columnsOfFile(int n) {
    // Russian agreement of the count: "1 графу", "2 графы", "11 граф", "22 графы", "50 граф".
    const int last = n % 10, lastTwo = n % 100;
    const char* word = last == 1 && lastTwo != 11                                 ? "графу"
                       : last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14) ? "графы"
                                                                                  : "граф";
    return QString::number(n) + u' ' + QString::fromUtf8(word);
}

} // namespace

// The key fields are looked up by name once, while the value fields are addressed by position.
MedstatWriter::MedstatWriter(DbfTable& file, const MedstatParams& params)
    : m_file(file), m_params(params) {
    const char* names[] = {"A1", "A2", "A4", "A5", "A6"};
    for (int i = 0; i < 5; ++i)
        m_a[i] = file.fieldByName(QString::fromLatin1(names[i]));
}

void MedstatWriter::startRecord(const MedstatTable& table, const QString& rowCode) {
    m_file.append();
    ++m_records;
    m_file.setText(m_a[0], m_params.year);
    // An empty or blank file object falls back to the object code from the dialog.
    const QString a2 =
        m_params.fileObject.trimmed().isEmpty() ? m_params.object : m_params.fileObject;
    m_file.setText(m_a[1], a2);
    // Form and cut are joined: "030" and "0100" give "0300100".
    m_file.setText(m_a[2], m_params.form + m_params.cut);
    m_file.setText(m_a[3], MedstatCodes::tableCode(table.kodAlt));
    // A null code leaves A6 as append left it.
    if (!rowCode.isNull())
        m_file.setText(m_a[4], MedstatCodes::rowCode(rowCode));
}

void MedstatWriter::setValue(const MedstatTable& table, int row, int col, int position,
                             double value) {
    // Position counts fields from 1 and the field index from 0: position 6 is field 5, which is
    // A81.
    const int field = position - 1;
    // When the file refuses a value, the field keeps its previous content and only a protocol line
    // is added; the record is still posted.
    try {
        m_file.setNumber(field, value);
    } catch (const DbfError& e) {
        m_protocol.append(QStringLiteral("Таблица \"%1\", строка %2, графа %3: %4")
                              .arg(table.name)
                              .arg(row)
                              .arg(col)
                              .arg(e.message()));
    }
}

bool MedstatWriter::write(Workbook& book, const MedstatTable& table) {
    // With fewer than three sheets, the range searched by objectSheet is empty.
    if (book.sheetCount() < 3)
        return false;
    const Sheet& first = book.sheet(1);
    // The header height is field 7 of the layout text on sheet 1; the header row h lies that many
    // rows below the last title row.
    const int m =
        IdentModel::layoutField(first.text(TableLayout::kLayoutRow, TableLayout::kLayoutCol), 7);
    const int h = TableLayout::kLastTitleRow + m;
    const int s = objectSheet(book, m_params);
    if (s == 0)
        return false;
    book.setActiveSheet(s);
    const Sheet& sheet = book.sheet(s);
    const Sheet& colIdent = book.sheet(book.sheetCount());
    auto special = [&](int row, int col) { return int(colIdent.number(row, col)); };

    // p ends as the rightmost column whose mark in row 1 of the last sheet exceeds 10, and row
    // codes are read from that column.
    int p = 0;
    for (int c = 2; c <= sheet.lastCol(); ++c)
        if (special(1, c) > 10)
            p = c;
    // One record per row when there is a code column or the header row's settings mark exceeds 10;
    // otherwise one record for the whole table.
    const bool perRow = p != 0 || special(h, TableLayout::kSettingsCol) > 10;
    const int lastField = m_file.fieldCount();

    // The column numbers of the header, read once per table.
    QList<QPair<int, int>> columns; // sheet column, field position
    if (perRow) {
        // Columns up to the code column and columns with any mark in row 1 are skipped, and a zero
        // header cell carries no column number.
        for (int j = 3; j <= sheet.lastColInRow(h); ++j) {
            if (j <= p || special(1, j) != 0)
                continue;
            const double x = sheet.number(h, j);
            if (x == 0)
                continue;
            // Converting NaN or a value outside the int range with int() would be undefined, so
            // such cells go to bigNumbers instead.
            if (std::isnan(x) || std::fabs(x) >= 2147483648.0) {
                m_big.append(QStringLiteral("таблица \"%1\", ячейка (%2, %3)")
                                 .arg(table.name)
                                 .arg(h)
                                 .arg(j));
                continue;
            }
            const int n = int(std::trunc(x));
            // Column number n goes to position n + 5: column 1 is A81 at position 6, and column 50
            // is A850 at position 55.
            const int position = n + kFirstValuePosition - 1;
            if (n < 1 || n > 50 || position > lastField) {
                m_protocol.append(
                    QStringLiteral("Таблица \"%1\": номер графы %2 в столбце %3 вне пределов "
                                   "1…50, графа не записана")
                        .arg(table.name)
                        .arg(n)
                        .arg(j));
                continue;
            }
            columns.append({j, position});
        }
    }

    bool started = false;
    // A hidden row writes no values and, in per-row mode, creates no record.
    for (int i = h + 1; i <= sheet.lastRow(); ++i) {
        if (sheet.rowHidden(i))
            continue;
        QString code;
        if (p != 0) {
            code = sheet.text(i, p).trimmed();
            // Rows whose code is blank or "0" are not reported.
            if (code.isEmpty() || code == QLatin1String("0"))
                continue;
            // "1,2" is row 12; typed in a sheet it may be the number 1.2, shown with
            // either separator.
            const int separator = int(code.indexOf(QRegularExpression(QStringLiteral("[,.]"))));
            // Only the first separator is removed, so "1,2" and "1.2" both give "12", while
            // "1.2.3" keeps its second point and fails toInt.
            if (separator >= 0)
                code.remove(separator, 1);
            bool ok = false;
            // The result is only tested here; the text itself, for example "012", stays the row
            // code and is padded later by rowCode.
            code.toInt(&ok);
            if (!ok) {
                m_protocol.append(
                    QStringLiteral("Таблица \"%1\": номер строки \"%2\" в строке %3 не число, "
                                   "строка не записана")
                        .arg(table.name, code)
                        .arg(i));
                continue;
            }
        } else {
            // Without a code column, rows are numbered from 1 below the header.
            code = QString::number(i - h);
        }
        if (perRow) {
            startRecord(table, code);
            // Each record gets values only for the columns found in the header; the other value
            // fields are not set.
            for (const auto& [j, position] : columns)
                setValue(table, i, j, position, sheet.number(i, j));
            m_file.post();
            continue;
        }
        // The single record is started at the first visible row and carries that row's code; later
        // rows only add values to it.
        if (!started) {
            startRecord(table, code);
            started = true;
        }
        // Row n below the header goes to position n + 5, so row 51 and beyond overflow the 50
        // value fields.
        const int position = (i - h) + kFirstValuePosition - 1;
        if (i - h > 50 || position > lastField) {
            m_protocol.append(
                QStringLiteral("Таблица \"%1\": строка %2 не помещается в %3 "
                               "файла, значение не записано")
                    .arg(table.name)
                    .arg(i - h)
                    .arg(columnsOfFile(std::min(50, lastField - kFirstValuePosition + 1))));
            continue;
        }
        // In this mode the value is always read from sheet column 3.
        setValue(table, i, TableLayout::kFirstDataCol, position, sheet.number(i, 3));
    }
    // When every row was hidden, nothing is appended, but true is still returned.
    if (started)
        m_file.post();
    return true;
}
