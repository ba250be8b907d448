/*
 * Maps bytes of two 8-bit code pages to UTF-16 and back through one PageTable per page, built on
 * first use. Each table fills its 256-entry toUnicode array from the sign tables and from runs of
 * consecutive letters, then finish() sets the ASCII half and derives the reverse hash from it.
 * DecodeByte and EncodeChar look up single characters, and DecodeText and EncodeText apply them to
 * each element. CanEncode and NearestEquivalents are built on top of those. The tables are never
 * changed after they are built, so the pointer UpperHalf returns stays valid for the rest of the
 * run.
 */
#include "core/CodePages.h"

#include <QHash>

#include <algorithm>
#include <array>

namespace {

// Windows-1251 bytes 0x80-0xBF; 0xC0-0xFF are the letters А-я in order.
constexpr char16_t kWindows1251Signs[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

// Code page 866 bytes 0xB0-0xDF (box drawing) and 0xF0-0xFF; 0x80-0xAF are А-п and
// 0xE0-0xEF р-я, in order.
constexpr char16_t kCp866Boxes[48] = {
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
};
// The 16 characters of bytes 0xF0-0xFF, in byte order.
constexpr char16_t kCp866Tail[16] = {
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};

// toUnicode is indexed by byte and starts zero-filled; fromUnicode stays empty until finish()
// fills it.
struct PageTable {
    std::array<char16_t, 256> toUnicode{};
    QHash<char16_t, unsigned char> fromUnicode;

    // Nothing checks bounds: firstByte + count must not exceed 256.
    void place(int firstByte, const char16_t* chars, int count) {
        for (int i = 0; i < count; ++i)
            toUnicode[firstByte + i] = chars[i];
    }
    // Fills consecutive code points, e.g. placeLetters(0xC0, U+0410, 64) gives 0xC0 → U+0410
    // through 0xFF → U+044F.
    void placeLetters(int firstByte, char16_t firstLetter, int count) {
        for (int i = 0; i < count; ++i)
            toUnicode[firstByte + i] = char16_t(firstLetter + i);
    }
    // Bytes 0-0x7F are ASCII; the first byte of a character is the one it encodes to.
    void finish() {
        // finish() runs last, so ASCII overwrites anything placed below 0x80.
        for (int b = 0; b < 128; ++b)
            toUnicode[b] = char16_t(b);
        // The contains() check makes the lowest byte win when two bytes share a character. Entries
        // of U+FFFD get no reverse entry, so EncodeChar refuses U+FFFD.
        for (int b = 0; b < 256; ++b)
            if (toUnicode[b] != 0xFFFD && !fromUnicode.contains(toUnicode[b]))
                fromUnicode.insert(toUnicode[b], uchar(b));
    }
};

PageTable windows1251() {
    PageTable t;
    t.place(0x80, kWindows1251Signs, 64);
    t.placeLetters(0xC0, u'\u0410', 64);
    t.finish();
    return t;
}

PageTable cp866() {
    PageTable t;
    // 48 letters for 0x80-0xAF, then the boxes, then the remaining 16 letters from U+0440 at 0xE0,
    // then the tail; together they cover every byte from 0x80 up.
    t.placeLetters(0x80, u'\u0410', 48);
    t.place(0xB0, kCp866Boxes, 48);
    t.placeLetters(0xE0, u'\u0440', 16);
    t.place(0xF0, kCp866Tail, 16);
    t.finish();
    return t;
}

// Function-local statics are built once, on the first call, and C++ makes that first
// initialisation thread-safe. Any page other than Win1251 gets the CP866 table.
const PageTable& table(CodePage page) {
    static const PageTable win1251 = windows1251();
    static const PageTable dos = cp866();
    return page == CodePage::Win1251 ? win1251 : dos;
}

} // namespace

const char16_t* UpperHalf(CodePage page) {
    // Points at 128 entries, for bytes 0x80-0xFF.
    return table(page).toUnicode.data() + 0x80;
}

QChar DecodeByte(CodePage page, unsigned char byte) {
    // A plain array index: every byte has an entry, so this cannot fail.
    return QChar(table(page).toUnicode[byte]);
}

// On failure byte is left as it was.
bool EncodeChar(CodePage page, QChar c, unsigned char& byte) {
    const auto& map = table(page).fromUnicode;
    auto it = map.constFind(c.unicode());
    if (it == map.constEnd())
        return false;
    byte = it.value();
    return true;
}

QString DecodeText(CodePage page, const QByteArray& bytes) {
    // One character per byte, so the text has exactly bytes.size() characters.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (char b : bytes)
        *out++ = DecodeByte(page, uchar(b));
    return text;
}

// Works per UTF-16 code unit, so a character outside the BMP becomes two '?' bytes. The output
// always has text.size() bytes.
QByteArray EncodeText(CodePage page, const QString& text, bool* lossless) {
    QByteArray bytes(text.size(), Qt::Uninitialized);
    bool all = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        unsigned char b = '?';
        if (!EncodeChar(page, text[i], b)) {
            b = '?';
            all = false;
        }
        bytes[i] = char(b);
    }
    if (lossless)
        *lossless = all;
    return bytes;
}

bool CanEncode(CodePage page, const QString& text) {
    bool lossless = true;
    // Builds the whole encoded text just to learn whether it was lossless.
    EncodeText(page, text, &lossless);
    return lossless;
}

namespace {

// to is a UTF-8 string and may be longer than one character.
struct Equivalent {
    char16_t from;
    const char* to;
};

// Typographic characters of Windows texts and letters of neighbouring alphabets.
constexpr Equivalent kEquivalents[] = {
    {u'\u00AB', "\""},  {u'\u00BB', "\""},  {u'\u201C', "\""},     {u'\u201D', "\""},
    {u'\u201E', "\""},  {u'\u201F', "\""},  {u'\u2033', "\""},     {u'\u2018', "'"},
    {u'\u2019', "'"},   {u'\u201A', "'"},   {u'\u201B', "'"},      {u'\u2032', "'"},
    {u'\u2010', "-"},   {u'\u2011', "-"},   {u'\u2012', "-"},      {u'\u2013', "-"},
    {u'\u2014', "-"},   {u'\u2015', "-"},   {u'\u2212', "-"},      {u'\u00AD', "-"},
    {u'\u2026', "..."}, {u'\u20AC', "EUR"}, {u'\u2116', "N"},      {u'\u00A9', "(c)"},
    {u'\u00AE', "(R)"}, {u'\u2122', "TM"},  {u'\u2022', "*"},      {u'\u00B7', "."},
    {u'\u0406', "I"},   {u'\u0456', "i"},   {u'\u0490', "\u0413"}, {u'\u0491', "\u0433"},
    {u'\u00A0', " "},   {u'\u2009', " "},   {u'\u202F', " "},
};

} // namespace

QString NearestEquivalents(CodePage page, const QString& text) {
    // The common case returns the input unchanged, without a copy per character.
    if (CanEncode(page, text))
        return text;
    QString out;
    out.reserve(text.size());
    unsigned char byte = 0;
    for (QChar c : text) {
        if (EncodeChar(page, c, byte)) {
            out += c;
            continue;
        }
        // A linear search in which the first entry for the character wins. For example, U+2026 on
        // a page without it becomes "...".
        const auto* e = std::find_if(std::begin(kEquivalents), std::end(kEquivalents),
                                     [c](const Equivalent& x) { return x.from == c.unicode(); });
        // The replacement is not checked against the page again, and characters without an entry
        // are kept, so the result can still fail CanEncode.
        out += e != std::end(kEquivalents) ? QString::fromUtf8(e->to) : QString(c);
    }
    return out;
}
