#pragma once

#include <QString>

#include <algorithm>

// What a read file may bring into a workbook, and the words for what it may not.
namespace ImportLimits {

// A cell's text; longer texts come from damaged or mistaken files.
constexpr int kMaxCellText = 32767;

// Spreadsheet packages (.xlsx, .ods): what may be inflated and what a file may declare.
// Checked before anything is allocated, so a small hostile file cannot take the memory.
constexpr int kMaxZipEntries = 10000;
constexpr qint64 kMaxZipEntryBytes = qint64(256) << 20;
constexpr qint64 kMaxZipTotalBytes = qint64(512) << 20;
// A packed file (a package, a native workbook) may unpack to this much whatever its size,
// and beyond it to kInflationRatio times its own size: ordinary workbooks pack some 5 to 20
// times, a bomb a thousand times. What a file costs to read grows with what it unpacks to
// (some 10 MB of XML a second), so a file of 1 MB stays within 5 s and 300 MB. `cap` is
// the bound of the kind of file whatever its size.
constexpr qint64 kFreeInflatedBytes = qint64(10) << 20;
constexpr qint64 kInflationRatio = 20;
inline qint64 inflatedBudget(qint64 packedBytes, qint64 cap = kMaxZipTotalBytes) {
    const qint64 byRatio = kFreeInflatedBytes + kInflationRatio * std::max<qint64>(0, packedBytes);
    return std::min(cap, byRatio);
}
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
