/*
 * Tests the native workbook format. NativeFormat::save wraps the body produced by encodeBody in a
 * header; load and loadFile check that header and decode into a target workbook; decodeBody
 * decodes a bare body. buildRich fills a workbook with every stored feature, and expectSame
 * compares two workbooks field by field. Each test either saves, loads and compares, or damages
 * the bytes and checks that a failed load leaves the target exactly as it was. The header fields
 * patched here are a version byte at offset 8 and two little-endian 32-bit sizes at offsets 12 and
 * 16, ahead of a 24-byte header.
 */
#include "book/io/NativeFormat.h"
#include "core/InputLimits.h"
#include "book/model/Workbook.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// A workbook that uses every feature the file must keep.
void buildRich(Workbook& b) {
    b.insertSheet(2, "Второй");
    b.insertSheet(3, "Data, 3");
    b.setEntry(1, 1, 1, "12.5");
    b.setEntry(1, 1, 2, "Текст с \"кавычками\"");
    // A1 × 2 + sheet 3's B2 gives 12.5 × 2 + 7 = 32, which is checked after loading. The stored
    // formula has to keep a comma inside a quoted sheet name.
    b.setEntry(1, 1, 3, "=A1*2+'Data, 3'!B2");
    b.setEntry(1, 2, 1, "1.3.2004");
    b.setEntry(1, 2, 2, "=1/0");
    b.setEntry(1, 2, 3, "=A2&\"!\"");
    // 0.1 + 0.2 is not exactly 0.3, so an equal value after loading shows the double was kept
    // exactly. The same holds for the large and the fractional numbers below.
    b.setNumber(1, 3, 1, 0.1 + 0.2);
    b.setNumber(1, 3, 2, -123456789012.25);
    b.setNumber(1, 3, 3, 1e300);
    // The cell read by C1 of sheet 1 through its cross-sheet reference.
    b.setEntry(3, 2, 2, "7");
    b.setNumberFormat(1, CellRange(5, 5, 6, 6), "0.00");
    b.setFormat(1, CellRange(1, 1, 1, 2), [](CellFormat& f) {
        f.font = CellFont{"Times New Roman", 12, true, true, true, 0xFF0000, 204, true};
        f.hAlign = HAlign::Center;
        f.vAlign = VAlign::Top;
        f.wordWrap = true;
        f.left = {BorderStyle::Thin, 0x00FF00};
        f.bottom = {BorderStyle::Double, 0x0000FF};
        f.pattern = 1;
        f.patternFg = 0xC0C0C0;
        f.patternBg = 0x123456;
        f.locked = false;
    });
    Sheet& s = b.sheet(1);
    s.setRowHidden(5, true);
    // Row 99 and the heading on row 100 lie inside the 300 rows that expectSame compares.
    s.setRowHeight(99, 510);
    s.setRowHeading(100, "---");
    s.setColWidth(2, 28 * 256);
    s.setColHidden(1, true);
    s.setDefaultRowHeight(300);
    s.setMaxCol(255);
    SheetOptions o;
    o.frozenRows = 3;
    o.frozenCols = 2;
    o.zoom = 75;
    o.showZeros = false;
    o.showFormulas = true;
    o.showRowHeadings = false;
    o.showGrid = false;
    o.protection = true;
    o.topRow = 90;
    o.leftCol = 2;
    o.activeRow = 101;
    o.activeCol = 3;
    o.selection = CellRange(101, 3, 105, 6);
    s.setOptions(o);
    s.setDefaultFont(CellFont{"Times New Roman", 10, false, false, false, 0, 204});
    PrintSettings p;
    p.landscape = true;
    p.noColor = true;
    p.scale = 85;
    p.leftMargin = 0.5;
    p.footerMargin = 0.3;
    p.centerHorizontally = true;
    p.header = "&A стр. &P из &N";
    p.footer = "&D &T";
    p.gridLines = true;
    p.rowHeadings = true;
    p.printArea = CellRange(91, 2, 200, 10);
    s.setPrintSettings(p);
    s.setRowBreak(150, true);
    s.setColBreak(8, true);
    s.addMergedRange(CellRange(91, 2, 91, 6));
    // addDropDown returns the id of the new object, and setObjectSelected uses that id to pick one
    // of its items.
    const int id = s.addDropDown("tip", CellRange(2, 3, 2, 5), "Нет;Дата;Год");
    s.setObjectSelected(id, 2);
    ChartObject chart;
    chart.frame = CellRange(10, 2, 24, 8);
    chart.data = CellRange(2, 1, 3, 3);
    chart.colNames = CellRange(1, 1, 1, 3);
    s.addChart(chart);
    // The condition is written for C101, the top-left cell of the range. After loading it is read
    // back for D102, so it has to come out shifted to that cell.
    b.setValidation(1, CellRange(101, 3, 120, 8), "AND(C101>=0,C101<1000)", "Ошибка ввода");
    b.setInEditGroup(3, true);
    b.setActiveSheet(2);
    // With auto recalculation saved off, values must come from the file itself.
    b.setAutoRecalc(false);
    b.setShowTabs(false);
}

// Compares the workbook flags, then for each sheet its settings, breaks, merges, objects and
// charts. Validation rules are compared only by count. Cells and row properties are compared over
// rows 1 to 300 and columns 1 to 8, which covers every cell buildRich fills. Column properties are
// compared over all kMaxCols columns.
void expectSame(const Workbook& a, const Workbook& b) {
    ASSERT_EQ(a.sheetCount(), b.sheetCount());
    EXPECT_EQ(a.activeSheetIndex(), b.activeSheetIndex());
    EXPECT_EQ(a.editGroup(), b.editGroup());
    EXPECT_EQ(a.autoRecalc(), b.autoRecalc());
    EXPECT_EQ(a.showTabs(), b.showTabs());
    for (int i = 1; i <= a.sheetCount(); ++i) {
        const Sheet& x = a.sheet(i);
        const Sheet& y = b.sheet(i);
        EXPECT_EQ(x.name(), y.name());
        EXPECT_EQ(x.options(), y.options());
        EXPECT_EQ(x.printSettings(), y.printSettings());
        EXPECT_EQ(x.defaultFont(), y.defaultFont());
        EXPECT_EQ(x.defaultRowHeight(), y.defaultRowHeight());
        EXPECT_EQ(x.maxCol(), y.maxCol());
        EXPECT_EQ(x.rowBreaks(), y.rowBreaks());
        EXPECT_EQ(x.colBreaks(), y.colBreaks());
        EXPECT_EQ(x.mergedRanges(), y.mergedRanges());
        EXPECT_EQ(x.objects(), y.objects());
        EXPECT_EQ(x.charts(), y.charts());
        ASSERT_EQ(x.validationRules().size(), y.validationRules().size());
        for (int r = 1; r <= 300; ++r) {
            EXPECT_EQ(x.rowProps(r), y.rowProps(r)) << r;
            for (int c = 1; c <= 8; ++c) {
                EXPECT_EQ(x.entry(r, c), y.entry(r, c)) << r << ',' << c;
                EXPECT_EQ(x.value(r, c), y.value(r, c)) << r << ',' << c;
                EXPECT_EQ(x.format(r, c), y.format(r, c)) << r << ',' << c;
            }
        }
        for (int c = 1; c <= kMaxCols; ++c)
            EXPECT_EQ(x.colProps(c), y.colProps(c));
    }
}

} // namespace

TEST(NativeFormatTest, RoundTripKeepsEveryFeature) {
    Workbook original;
    buildRich(original);
    const QByteArray bytes = NativeFormat::save(original);
    Workbook loaded;
    QString error;
    ASSERT_TRUE(NativeFormat::load(loaded, bytes, &error)) << error.toStdString();
    expectSame(original, loaded);
    // D102 is one row and one column from C101, so the condition read there is shifted by the same
    // amount. Rules therefore stay relative to their range across a save and load.
    EXPECT_EQ(loaded.validationCondition(1, 102, 4), "AND(D102>=0,D102<1000)");
    // Auto recalculation was saved off, yet C1 already holds 12.5 × 2 + 7 right after loading.
    EXPECT_EQ(loaded.sheet(1).number(1, 3), 25 + 7);
    EXPECT_FALSE(loaded.isModified());
    // Formulas still work after loading.
    loaded.setAutoRecalc(true);
    // With auto recalculation back on, setting sheet 3's B2 to 8 makes C1 25 + 8.
    loaded.setEntry(3, 2, 2, "8");
    EXPECT_EQ(loaded.sheet(1).number(1, 3), 33);
    // Saving what was loaded gives the same bytes.
    Workbook again;
    ASSERT_TRUE(NativeFormat::load(again, bytes));
    // A second, independent load must encode to the same body as the original. Decoding followed
    // by encoding therefore neither loses nor reorders anything.
    EXPECT_EQ(NativeFormat::encodeBody(again), NativeFormat::encodeBody(original));
}

TEST(NativeFormatTest, FileRoundTripAndMissingFile) {
    QTemporaryDir dir;
    Workbook original;
    buildRich(original);
    const QString path = dir.filePath("book.vts");
    ASSERT_TRUE(NativeFormat::saveFile(original, path));
    Workbook loaded;
    ASSERT_TRUE(NativeFormat::loadFile(loaded, path));
    expectSame(original, loaded);
    QString error;
    // A file that does not exist fails, and the failure comes with a message.
    EXPECT_FALSE(NativeFormat::loadFile(loaded, dir.filePath("none.vts"), &error));
    EXPECT_FALSE(error.isEmpty());
    // A damaged file is named: among several, "the file" says nothing.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Overwrites two bytes at offset 30, past the 24-byte header. The file still exists, so the
    // load fails on damaged content.
    file.seek(30);
    file.write("\xFF\xFF");
    file.close();
    EXPECT_FALSE(NativeFormat::loadFile(loaded, path, &error));
    // The message names the damaged file with the platform's path separators.
    EXPECT_EQ(error, QStringLiteral("Файл \"%1\" поврежден или не является книгой")
                         .arg(QDir::toNativeSeparators(path)));
    // Saving into a directory that does not exist fails, and the message names the full path.
    EXPECT_FALSE(NativeFormat::saveFile(original, dir.filePath("no/such/dir/x.vts"), &error));
    EXPECT_EQ(error, QStringLiteral("Не удалось записать файл \"%1\": папка не существует")
                         .arg(QDir::toNativeSeparators(dir.filePath("no/such/dir/x.vts"))));
}

TEST(NativeFormatTest, WrongMagicVersionAndSizesAreRefused) {
    Workbook original;
    buildRich(original);
    QByteArray bytes = NativeFormat::save(original);
    Workbook target;
    target.setEntry(1, 1, "keep");
    QString error;
    // Empty input and bytes that begin like a zip archive are both refused.
    EXPECT_FALSE(NativeFormat::load(target, QByteArray(), &error));
    EXPECT_FALSE(NativeFormat::load(target, "PK\x03\x04 not a workbook", &error));
    QByteArray wrongVersion = bytes;
    // Byte 8 holds the format version. An unknown version is refused, and the error quotes the
    // number that was read.
    wrongVersion[8] = char(99);
    EXPECT_FALSE(NativeFormat::load(target, wrongVersion, &error));
    EXPECT_TRUE(error.contains("99"));
    QByteArray hugeClaim = bytes;
    // Bytes 12 to 15 hold a little-endian size claim. The value 0x3FFFFFFF is far beyond the body
    // that actually follows.
    hugeClaim[12] = char(0xFF);
    hugeClaim[13] = char(0xFF);
    hugeClaim[14] = char(0xFF);
    hugeClaim[15] = char(0x3F);
    EXPECT_FALSE(NativeFormat::load(target, hugeClaim, &error));
    // After every refusal the target still has its one sheet and its A1 text, so a load never
    // applies only part of a file.
    EXPECT_EQ(target.text(1, 1), "keep");
    EXPECT_EQ(target.sheetCount(), 1);
}

// Thousands of damaged files: truncated, bit-flipped, and damaged bodies behind a valid
// checksum. None may crash; a failure leaves the target as it was; whatever loads must be
// a usable workbook. Run under the sanitizer build (scripts/test-sanitize) too.
TEST(NativeFormatTest, DamagedFilesNeverCrashOrHalfLoad) {
    Workbook original;
    buildRich(original);
    const QByteArray bytes = NativeFormat::save(original);
    const QByteArray body = NativeFormat::encodeBody(original);
    // The seed is fixed, so a failing case repeats on every run.
    QRandomGenerator rng(20261209);
    Workbook target;
    target.setEntry(1, 1, "keep");
    int loadedCount = 0;
    // On success, the loaded workbook must encode and recalculate without crashing. It is then
    // reset to one sheet with "keep" in A1, so the next check starts from a known state. On
    // failure, the target must still be exactly that state.
    auto checkTarget = [&](bool ok) {
        if (ok) {
            ++loadedCount;
            (void)NativeFormat::encodeBody(target);
            target.recalcAll();
            target.reset(1);
            target.setEntry(1, 1, "keep");
        } else {
            ASSERT_EQ(target.text(1, 1), "keep");
            ASSERT_EQ(target.sheetCount(), 1);
        }
    };
    for (int i = 0; i < 1500; ++i) {
        // bounded() returns 0 to size − 1, so every cut drops at least the last byte of the file.
        const qsizetype cut = qsizetype(rng.bounded(int(bytes.size())));
        checkTarget(NativeFormat::load(target, bytes.left(cut)));
        const qsizetype bodyCut = qsizetype(rng.bounded(int(body.size())));
        // A bare body has no header or checksum around it, so cut bodies reach the body decoder
        // itself.
        checkTarget(NativeFormat::decodeBody(target, body.left(bodyCut)));
    }
    for (int i = 0; i < 3000; ++i) {
        // Odd i damages a whole file and even i a bare body. Between 1 and 4 random bytes are
        // overwritten each time, sometimes with their old value.
        QByteArray damaged = i % 2 ? bytes : body;
        const int flips = 1 + int(rng.bounded(4));
        for (int k = 0; k < flips; ++k) {
            const qsizetype at = qsizetype(rng.bounded(int(damaged.size())));
            damaged[at] = char(rng.bounded(256));
        }
        checkTarget(i % 2 ? NativeFormat::load(target, damaged)
                          : NativeFormat::decodeBody(target, damaged));
    }
    // 200 bodies of 4096 random bytes each.
    QByteArray random(4096, '\0');
    for (int i = 0; i < 200; ++i) {
        for (char& c : random)
            c = char(rng.bounded(256));
        checkTarget(NativeFormat::decodeBody(target, random));
    }
    // A mutation in a value byte may well give a valid workbook; most must not.
    EXPECT_LT(loadedCount, 3000);
}

// A workbook the reader would refuse is not written, and a file declaring a body past the
// cap is refused before the body is allocated.
TEST(NativeFormatTest, WhatTheReaderRefusesIsNeitherWrittenNorAllocated) {
    QTemporaryDir dir;
    Workbook many;
    // Grows the book to kMaxSheets + 1 sheets, one more than the file can hold.
    while (many.sheetCount() <= InputLimits::kMaxSheets)
        many.insertSheet(many.sheetCount() + 1);
    const QString path = dir.filePath("many.vts");
    QString error;
    EXPECT_FALSE(NativeFormat::saveFile(many, path, &error));
    // The expected text hardcodes 4097 and 4096, so it holds while kMaxSheets is 4096. The path is
    // quoted here exactly as it was given.
    EXPECT_EQ(error, QStringLiteral("Книга не записана в \"%1\": В книге 4097 листов, а файл "
                                    "книги вмещает не более 4096")
                         .arg(path));
    // A refused save does not create the file at all.
    EXPECT_FALSE(QFile::exists(path));
    // save() reports the same refusal by returning an empty byte array.
    EXPECT_TRUE(NativeFormat::save(many).isEmpty());
    many.deleteSheet(1);
    // Exactly kMaxSheets sheets can still be written.
    EXPECT_TRUE(NativeFormat::saveFile(many, path, &error));

    // The claim alone is refused: one byte past the cap, with packed bytes enough for it.
    Workbook small;
    QByteArray bomb = NativeFormat::save(small);
    // The claimed body size is one byte past the cap. The packed size at offset 16 is a thousandth
    // of it, and the array is resized so that many packed bytes really follow the 24-byte header.
    // That leaves the claim as the only thing wrong with the file.
    const quint32 claim = quint32(InputLimits::kMaxNativeBodyBytes + 1);
    const int packed = int(claim / 1000);
    bomb.resize(24 + packed);
    qToLittleEndian(claim, bomb.data() + 12);
    qToLittleEndian(quint32(packed), bomb.data() + 16);
    Workbook target;
    target.setEntry(1, 1, "keep");
    EXPECT_FALSE(NativeFormat::load(target, bomb, &error));
    // A load from bytes has no path to name, so the message carries no file name.
    EXPECT_EQ(error, "Файл поврежден или не является книгой");
    EXPECT_EQ(target.text(1, 1), "keep");
}
