/*
 * Carries out a line-based command script on a workbook and collects the text of its `show`
 * commands. `run` feeds lines one by one to `runLine`, which splits each line on whitespace and
 * dispatches on the lowercased first word. Every command after `sheet` acts on the sheet that is
 * active when its line starts. The first bad line stops the script, and `fail` records its number
 * and message for the caller.
 */
#include "book/io/CommandScript.h"

#include "book/io/DelimitedText.h"
#include "book/io/NativeFormat.h"
#include "book/model/Workbook.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The first cell holding something that `count` lines inserted at `at` would push past the
// sheet's last row or column; empty when nothing would be lost.
QString pushedOff(const Sheet& s, bool rows, int at, int count) {
    const int firstLost = std::max(at, (rows ? kMaxRows : kMaxCols) - count + 1);
    for (int r = rows ? firstLost : 1; r <= s.lastRow(); ++r)
        for (int c = rows ? 1 : firstLost; c <= s.lastColInRow(r); ++c)
            if (const Cell* cell = s.cell(r, c); cell && cell->hasContent())
                return cellName(r, c);
    return {};
}

} // namespace

// Stores the message with its 1-based line number and returns false, so every error branch can end
// with `return fail(...)`.
bool CommandScript::fail(int line, const QString& message) {
    m_error = QStringLiteral("строка %1: %2").arg(line).arg(message);
    return false;
}

// Lines are numbered from 1. Lines after the first failing one are not run.
bool CommandScript::run(const QStringList& lines) {
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (!runLine(lines[i], int(i + 1)))
            return false;
    return true;
}

// With no range, the used area is shown, taken as at least A1 so that an empty sheet still gives a
// valid range. Each cell with content gives one line: its name, its entry as typed and its
// formatted text, separated by tabs.
QString CommandScript::show(const Workbook& book, int sheetIndex, const QString& rangeText) {
    if (!book.hasSheet(sheetIndex))
        return {};
    const Sheet& s = book.sheet(sheetIndex);
    CellRange range(1, 1, std::max(1, s.lastRow()), std::max(1, s.lastCol()));
    // A range that does not parse gives empty output, not an error. `runLine` checks the range
    // before calling this.
    if (!rangeText.isEmpty() && !parseRangeName(rangeText, range))
        return {};
    QString out;
    for (int r = range.row1; r <= range.row2; ++r)
        for (int c = range.col1; c <= range.col2; ++c) {
            const Cell* cell = s.cell(r, c);
            if (!cell || !cell->hasContent())
                continue;
            out += cellName(r, c) + '\t' + s.entry(r, c) + '\t' + s.formattedText(r, c) + '\n';
        }
    return out;
}

// A row number, or for columns a number or letters.
bool CommandScript::lineSpan(const QString& text, bool rows, int& at) const {
    bool ok = false;
    at = text.toInt(&ok);
    if (!ok && !rows) {
        int r;
        // Column letters are read by turning them into a cell name in row 1, so "C" is parsed as
        // "C1" and only its column is kept.
        ok = parseCellName(text + QStringLiteral("1"), r, at);
    }
    // A number outside 1 to the sheet's last line, or a failed parse, is refused.
    return ok && at >= 1 && at <= (rows ? kMaxRows : kMaxCols);
}

bool CommandScript::runLine(const QString& rawLine, int n) {
    const QString line = rawLine.trimmed();
    // Blank lines and lines starting with '#' are skipped and count as success.
    if (line.isEmpty() || line.startsWith('#'))
        return true;
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const QStringList w = line.split(space);
    const QString cmd = w[0].toLower();
    const int sheet = m_book.activeSheetIndex();
    CellRange range;

    if (cmd == "sheet") {
        bool ok = false;
        // "sheet 3" on a workbook with one sheet appends sheets 2 and 3 and then makes 3 active.
        // The accepted range is 1 to 256.
        const int index = w.size() == 2 ? w[1].toInt(&ok) : 0;
        if (!ok || index < 1 || index > 256)
            return fail(n, QStringLiteral("неверный номер листа"));
        while (m_book.sheetCount() < index)
            m_book.insertSheet(m_book.sheetCount() + 1);
        m_book.setActiveSheet(index);
        return true;
    }
    if (cmd == "set") {
        int r, c;
        if (w.size() < 2 || !parseCellName(w[1], r, c))
            return fail(n, QStringLiteral("неверный адрес ячейки"));
        // The entry is the rest of the line after the address, as typed.
        const qsizetype at = line.indexOf(w[1], 3) + w[1].size();
        const QString entry = line.mid(at).trimmed();
        m_book.setEntry(r, c, entry);
        return true;
    }
    if (cmd == "format") {
        if (w.size() < 3 || !parseRangeName(w[1], range))
            return fail(n, QStringLiteral("неверный диапазон"));
        // The search starts at 6, the length of "format". The format code is the rest of the line,
        // with its inner spaces kept.
        const qsizetype at = line.indexOf(w[1], 6) + w[1].size();
        m_book.setNumberFormat(sheet, range, line.mid(at).trimmed());
        return true;
    }
    if (cmd == "copy" || cmd == "move") {
        if (w.size() < 3 || !parseRangeName(w[1], range))
            return fail(n, QStringLiteral("неверный диапазон"));
        if (cmd == "copy") {
            CellRange target;
            if (w.size() != 3 || !parseRangeName(w[2], target))
                return fail(n, QStringLiteral("неверное место назначения"));
            // A larger target is filled with as many copies as fit, like a paste.
            for (int r = target.row1; r <= target.row2; r += range.rowCount())
                for (int c = target.col1; c <= target.col2; c += range.colCount())
                    m_book.copyRange(m_book, sheet, range, sheet, r, c);
            return true;
        }
        bool ok1 = false, ok2 = false;
        // `move` needs exactly a range and two integer offsets, rows then columns.
        const int dr = w.size() == 4 ? w[2].toInt(&ok1) : 0;
        const int dc = w.size() == 4 ? w[3].toInt(&ok2) : 0;
        if (!ok1 || !ok2)
            return fail(n, QStringLiteral("неверное смещение"));
        const auto inside = [](qint64 first, qint64 last, int limit) {
            return first >= 1 && last <= limit;
        };
        // The sums are made in 64 bits, so a huge offset cannot overflow int and pass the check.
        // For example, B2:C3 moved by -1 rows starts at row 1 and is accepted; moved by -2 rows it
        // starts at row 0 and is refused.
        if (!inside(qint64(range.row1) + dr, qint64(range.row2) + dr, kMaxRows) ||
            !inside(qint64(range.col1) + dc, qint64(range.col2) + dc, kMaxCols))
            return fail(n, QStringLiteral("перемещение выходит за пределы листа"));
        m_book.moveRange(sheet, range, dr, dc);
        return true;
    }
    if (cmd == "insert" || cmd == "delete" || cmd == "hide") {
        if (w.size() < 3)
            return fail(n, QStringLiteral("не хватает параметров"));
        const QString what = w[1].toLower();
        if (what == "cells" && cmd != "hide") {
            if (w.size() != 4 || !parseRangeName(w[2], range))
                return fail(n, QStringLiteral("неверный диапазон"));
            const QString dir = w[3].toLower();
            const bool vertical = dir == "down" || dir == "up";
            // Insert takes only down or right, and delete takes only up or left. Down and up both
            // mean the cells shift vertically.
            if (cmd == "insert" ? (dir != "down" && dir != "right")
                                : (dir != "up" && dir != "left"))
                return fail(n, QStringLiteral("неверное направление \"%1\"").arg(w[3]));
            if (cmd == "insert")
                m_book.insertCells(sheet, range, vertical);
            else
                m_book.deleteCells(sheet, range, vertical);
            return true;
        }
        if (what != "rows" && what != "cols")
            return fail(n, QStringLiteral("ожидалось rows или cols"));
        const bool rows = what == "rows";
        int at = 0;
        bool ok = false;
        const int count = w.size() == 4 ? w[3].toInt(&ok) : 0;
        if (!lineSpan(w[2], rows, at) || !ok || count < 1)
            return fail(n, QStringLiteral("неверная позиция или количество"));
        // Lines from `at` to the sheet's end; a larger count is refused, not carried out.
        const int room = (rows ? kMaxRows : kMaxCols) - at + 1;
        if (count > room)
            return fail(n, QStringLiteral("%1 %2 с %3 — больше, чем есть на листе (%4)")
                               .arg(count)
                               .arg(rows ? QStringLiteral("строк") : QStringLiteral("столбцов"))
                               .arg(w[2])
                               .arg(room));
        if (cmd == "hide") {
            for (int i = at; i < at + count; ++i) {
                if (rows)
                    m_book.activeSheet().setRowHidden(i, true);
                else
                    m_book.activeSheet().setColHidden(i, true);
            }
        } else if (cmd == "insert") {
            // What the insertion would push past the sheet's end is refused, not dropped.
            if (const QString lost = pushedOff(m_book.sheet(sheet), rows, at, count);
                !lost.isEmpty())
                return fail(n, QStringLiteral("вставка сдвинула бы ячейку %1 за край листа; "
                                              "сначала очистите или переместите ее")
                                   .arg(lost));
            rows ? m_book.insertRows(sheet, at, count) : m_book.insertCols(sheet, at, count);
        } else {
            rows ? m_book.deleteRows(sheet, at, count) : m_book.deleteCols(sheet, at, count);
        }
        return true;
    }
    if (cmd == "sort") {
        int key = 0;
        if (w.size() != 4 || !parseRangeName(w[1], range))
            return fail(n, QStringLiteral("неверный диапазон"));
        if (!lineSpan(w[2], false, key))
            return fail(n, QStringLiteral("неверный столбец ключа"));
        const QString dir = w[3].toLower();
        if (dir != "asc" && dir != "desc")
            return fail(n, QStringLiteral("ожидалось asc или desc"));
        // Descending order is passed as the negated key column.
        m_book.sortRange(sheet, range, {dir == "asc" ? key : -key});
        return true;
    }
    if (cmd == "recalc") {
        m_book.recalcAll();
        return true;
    }
    if (cmd == "autorecalc") {
        if (w.size() != 2 || (w[1] != "on" && w[1] != "off"))
            return fail(n, QStringLiteral("ожидалось on или off"));
        m_book.setAutoRecalc(w[1] == "on");
        return true;
    }
    if (cmd == "show") {
        if (w.size() > 2 || (w.size() == 2 && !parseRangeName(w[1], range)))
            return fail(n, QStringLiteral("неверный диапазон"));
        m_output += show(m_book, sheet, w.size() == 2 ? w[1] : QString());
        return true;
    }
    if (cmd == "save" || cmd == "load") {
        if (w.size() < 2)
            return fail(n, QStringLiteral("не задано имя файла"));
        // The path is everything after the command word, so a path may contain spaces.
        const QString path = line.mid(cmd.size()).trimmed();
        const QString ext = QFileInfo(path).suffix().toLower();
        QString error;
        bool ok;
        if (cmd == "save") {
            // .csv is written with ';' and .txt with a tab, both as formatted text. Any other
            // extension is saved in the native format.
            ok = (ext == "txt" || ext == "csv")
                     ? DelimitedText::writeFile(m_book, sheet, true, path,
                                                ext == "csv" ? QChar(';') : QChar('\t'), &error)
                     : NativeFormat::saveFile(m_book, path, &error);
        } else {
            ok = NativeFormat::loadFile(m_book, path, &error);
        }
        return ok ? true : fail(n, error);
    }
    return fail(n, QStringLiteral("неизвестная команда \"%1\"").arg(w[0]));
}
