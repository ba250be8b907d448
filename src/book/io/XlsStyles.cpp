/*
 * Collects the workbook's FONT, FORMAT and XF records in the order the reader passes them in, then
 * turns the XFs into cell formats. Fonts and XFs are kept by position and number formats by their
 * id, and formats() joins them. It therefore gives the full result only after every style record
 * has been read.
 */
#include "book/io/XlsStyles.h"

#include "book/io/BiffRecords.h"
#include "book/io/XlsxStyles.h"

namespace {

// Cells and formats name these by 16 bits: records beyond are never used.
constexpr size_t kMaxEntries = 65536;

} // namespace

// BIFF8 strings carry their own encoding and a count of 8 or 16 bits. BIFF5 strings are a byte
// count and bytes in the workbook's codepage as it stands when the record is read.
QString XlsStyles::text(BiffRecord& r, bool shortCount) {
    if (m_biff8)
        return r.unicode(shortCount);
    return r.codepage(r.u8(), m_codepage);
}

void XlsStyles::font(BiffRecord& r) {
    CellFont f;
    // Size comes in twentieths of a point, so 240 gives 12.0; a weight of 700 or more counts as
    // bold.
    f.size = r.u16() / 20.0;
    const quint16 flags = r.u16();
    f.italic = flags & 0x02;
    f.strikeout = flags & 0x08;
    r.u16(); // colour
    f.bold = r.u16() >= 700;
    r.u16(); // super- or subscript
    f.underline = r.u8() != 0;
    r.skip(3); // family, character set, reserved
    f.name = text(r, true);
    // A damaged record still takes its place as a plain font, so the fonts after it keep their
    // positions.
    if (m_fonts.size() < kMaxEntries)
        m_fonts.push_back(r.ok() ? f : CellFont{});
}

void XlsStyles::format(BiffRecord& r) {
    const int id = r.u16();
    const QString code = text(r, false);
    // A later FORMAT with the same id replaces the earlier one.
    if (r.ok())
        m_numFmts.insert(id, XlsxStyles::customFormat(code));
}

void XlsStyles::xf(BiffRecord& r) {
    Xf x;
    x.font = r.u16();
    x.numFmt = r.u16();
    x.locked = r.u16() & 0x01;
    x.align = r.u8();
    // A short record still names a format: the cells that use it stay readable.
    if (m_xfs.size() < kMaxEntries)
        m_xfs.push_back(x);
}

std::vector<CellFormat> XlsStyles::formats() const {
    static constexpr HAlign kHAlign[] = {HAlign::General,      HAlign::Left,   HAlign::Center,
                                         HAlign::Right,        HAlign::Fill,   HAlign::Justify,
                                         HAlign::CenterAcross, HAlign::Justify};
    static constexpr VAlign kVAlign[] = {VAlign::Top,    VAlign::Center, VAlign::Bottom,
                                         VAlign::Center, VAlign::Center, VAlign::Bottom,
                                         VAlign::Bottom, VAlign::Bottom};
    std::vector<CellFormat> out;
    out.reserve(m_xfs.size() + 1);
    for (const Xf& x : m_xfs) {
        CellFormat f;
        // The file's own format for the id wins over a built-in one; with neither, the number
        // format keeps its default.
        if (const auto it = m_numFmts.constFind(x.numFmt); it != m_numFmts.constEnd())
            f.numberFormat = *it;
        else if (const QString builtIn = XlsxStyles::builtInFormat(x.numFmt); !builtIn.isEmpty())
            f.numberFormat = builtIn;
        // Font 4 was never written: the numbers above it are one past their record.
        const int font = x.font >= 4 ? x.font - 1 : x.font;
        if (font >= 0 && size_t(font) < m_fonts.size())
            f.font = m_fonts[size_t(font)];
        // For align 0x1A the low bits give 2 (Center), bit 0x08 turns on wrapping, and bits 4–6
        // give 1 (VAlign::Center).
        f.hAlign = kHAlign[x.align & 0x07];
        f.wordWrap = x.align & 0x08;
        f.vAlign = kVAlign[(x.align >> 4) & 0x07];
        f.locked = x.locked;
        out.push_back(f);
    }
    if (out.empty())
        out.emplace_back();
    return out;
}
