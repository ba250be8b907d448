/*
 * Compares the built-in Windows-1251 and CP866 tables with the C library's iconv for all 256 bytes
 * of each page. A byte must decode to iconv's character, and that character must encode back to
 * the same byte. A byte iconv cannot convert must decode to U+FFFD, and U+FFFD must not encode.
 */
#include "core/CodePages.h"

#include <gtest/gtest.h>

#include <iconv.h>

namespace {

// What the C library's converter makes of one byte; U+FFFD where it has no character.
char16_t iconvChar(const char* page, unsigned char byte) {
    iconv_t cd = iconv_open("UTF-16LE", page);
    if (cd == iconv_t(-1))
        return 0;
    char in = char(byte);
    char out[4];
    char* inPtr = &in;
    char* outPtr = out;
    size_t inLeft = 1, outLeft = sizeof out;
    // Counts only a conversion that succeeds and writes exactly one UTF-16 unit, two little-endian
    // bytes; anything else becomes U+FFFD.
    const bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1) &&
                    outLeft == sizeof out - 2;
    iconv_close(cd);
    return ok ? char16_t(uchar(out[0]) | (uchar(out[1]) << 8)) : char16_t(0xFFFD);
}

} // namespace

// The built-in tables agree with the C library's for every byte, both ways.
TEST(CodePages, EveryByteAsTheCLibraryReadsIt) {
    const std::pair<CodePage, const char*> pages[] = {{CodePage::Win1251, "CP1251"},
                                                      {CodePage::Cp866, "CP866"}};
    for (const auto& [page, name] : pages) {
        for (int b = 0; b < 256; ++b) {
            const char16_t expected = iconvChar(name, uchar(b));
            ASSERT_EQ(DecodeByte(page, uchar(b)).unicode(), expected) << name << " byte " << b;
            unsigned char back = 0;
            if (expected == 0xFFFD) {
                EXPECT_FALSE(EncodeChar(page, QChar(expected), back)) << name << " byte " << b;
                continue;
            }
            ASSERT_TRUE(EncodeChar(page, QChar(expected), back)) << name << " byte " << b;
            EXPECT_EQ(back, b) << name;
        }
        // The upper-half table starts at byte 0x80.
        EXPECT_EQ(UpperHalf(page)[0], DecodeByte(page, 0x80).unicode());
    }
}
