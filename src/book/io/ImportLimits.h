#pragma once

#include <QString>

// What a read file may bring into a workbook, and the words for what it may not.
namespace ImportLimits {

// A cell's text; longer texts come from damaged or mistaken files.
constexpr int kMaxCellText = 32767;

// Spreadsheet packages (.xlsx, .ods): what may be inflated and what a file may declare.
// Checked before anything is allocated, so a small hostile file cannot take the memory.
constexpr int kMaxZipEntries = 10000;
constexpr qint64 kMaxZipEntryBytes = qint64(256) << 20;
constexpr qint64 kMaxZipTotalBytes = qint64(512) << 20;
constexpr int kMaxSheets = 4096;
constexpr qint64 kMaxCells = 16384 * 256;
constexpr int kMaxMerges = 10000; // per sheet
// Repeat counts above the largest sheet any spreadsheet program makes are damage.
constexpr qint64 kMaxRepeatRows = 1048576;
constexpr qint64 kMaxRepeatCols = 16384;

inline QString tooLongText(const QString& sheet, int row, int col, qsizetype length) {
    return QStringLiteral("Лист \"%1\", строка %2, столбец %3: текст ячейки длиной %4 "
                          "символов, а ячейка вмещает не более %5")
        .arg(sheet)
        .arg(row)
        .arg(col)
        .arg(length)
        .arg(kMaxCellText);
}

inline QString tooLargeSheet(const QString& sheet) {
    return QStringLiteral("Лист \"%1\" больше, чем вмещает таблица (16384 строки, 256 столбцов)")
        .arg(sheet);
}

// A sheet larger than ours is read as far as ours goes.
inline QString sheetCut(const QString& sheet) {
    return tooLargeSheet(sheet) + QStringLiteral(": прочитаны первые 16384 строки и 256 столбцов");
}

inline QString tooManyCells() {
    return QStringLiteral("в файле больше %1 ячеек").arg(kMaxCells);
}

} // namespace ImportLimits
