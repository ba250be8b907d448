#pragma once

#include <QtGlobal>

// What reading any one file may cost. A file beyond these is refused as too large before
// its contents are allocated, so a small hostile file cannot take the machine's memory.
// The workbook's own bounds (16384 rows, 256 columns) stay in the book model.
namespace InputLimits {

constexpr qint64 kMiB = 1024 * 1024;

// Delimited or fixed-width text read whole: a full sheet of ordinary fields is far below.
constexpr qint64 kMaxTextFileBytes = 64 * kMiB;
// The unpacked body of a native workbook (.vts), and so also the file itself.
constexpr qint64 kMaxNativeBodyBytes = 256 * kMiB;
// Sheets in one workbook, whatever file declares more.
constexpr int kMaxSheets = 4096;
// A legacy .xls: the file itself (its container is read whole).
constexpr qint64 kMaxXlsFileBytes = 256 * kMiB;
// Zipped spreadsheets (.xlsx, .ods): one unpacked entry, and all entries together.
constexpr qint64 kMaxZipEntryBytes = 256 * kMiB;
constexpr qint64 kMaxZipTotalBytes = 512 * kMiB;
// A repeat count a file declares (repeated rows or columns) beyond the sheet's bounds is
// damage; empty repeats are cut to the sheet rather than repeated.
constexpr qint64 kMaxRepeatCount = 16384;
// A dBase table and its memo file (dBase itself stops at 2 GB).
constexpr qint64 kMaxDbfBytes = 1024 * kMiB;

} // namespace InputLimits
