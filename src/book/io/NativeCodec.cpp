/*
 * Writes and reads the font and range records that the native writer and reader share. Each reader
 * takes the fields in exactly the order its writer puts them, and marks the stream failed on any
 * value outside its allowed range.
 */
#include "book/io/NativeCodec.h"

namespace NativeCodec {

QString badFile() {
    return QStringLiteral("Файл поврежден или не является книгой");
}

void writeFont(ByteWriter& w, const CellFont& f) {
    w.string(f.name);
    w.f64(f.size);
    w.flags({f.bold, f.italic, f.underline, f.strikeout});
    w.u32(f.color);
    w.i32(f.charset);
}

CellFont readFont(ByteReader& r) {
    CellFont f;
    f.name = r.string(256);
    f.size = r.f64();
    // The test is negated so that NaN, which fails every comparison, is refused along with sizes
    // outside 0 to 1000.
    if (!(f.size >= 0 && f.size <= 1000))
        r.fail();
    r.flags({&f.bold, &f.italic, &f.underline, &f.strikeout});
    f.color = r.u32();
    f.charset = r.ranged(0, 255);
    return f;
}

void writeRange(ByteWriter& w, const CellRange& c) {
    w.i32(c.row1);
    w.i32(c.col1);
    w.i32(c.row2);
    w.i32(c.col2);
}

CellRange readRange(ByteReader& r, bool allowInvalid) {
    CellRange c;
    c.row1 = r.ranged(0, kMaxRows);
    c.col1 = r.ranged(0, kMaxCols);
    c.row2 = r.ranged(0, kMaxRows);
    c.col2 = r.ranged(0, kMaxCols);
    // Selections and print areas pass allowInvalid, while merges and objects must hold a valid
    // range.
    if (!allowInvalid && !c.isValid())
        r.fail();
    return c;
}

} // namespace NativeCodec
