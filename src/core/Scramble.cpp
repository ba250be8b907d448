/*
 * The bytes are scrambled with a 16-bit running key. Each byte is XORed with the key's high byte.
 * The key then moves on by key = (byte + key) * multiplier + addend, kept to 16 bits, where the
 * byte fed back is always the scrambled one. Unscrambling with the same start key, multiplier and
 * addend therefore rebuilds the same key sequence and restores the bytes. Passwords go through the
 * Windows-1251 code page on both sides.
 */
#include "core/Scramble.h"

#include "core/CodePages.h"

namespace {

QByteArray transform(const QByteArray& input, quint16 key, quint16 multiplier, quint16 addend,
                     bool scrambling) {
    const int length = int(input.size() % 256);
    QByteArray output(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i) {
        const quint8 in = quint8(input[i]);
        // For example, with key 0x1200 the byte 0x41 becomes 0x41 ^ 0x12 = 0x53.
        const quint8 out = in ^ quint8(key >> 8);
        output[i] = char(out);
        // The feedback always uses the scrambled character, so the two directions invert.
        const quint8 feedback = scrambling ? out : in;
        // The product is computed wider and cut back to 16 bits, which wraps it modulo 65536.
        key = quint16((quint16(feedback + key)) * multiplier + addend);
    }
    return output;
}

} // namespace

QByteArray ScrambleText(const QByteArray& plain, quint16 startKey, quint16 multiplier,
                        quint16 addend) {
    return transform(plain, startKey, multiplier, addend, true);
}

QByteArray UnscrambleText(const QByteArray& scrambled, quint16 startKey, quint16 multiplier,
                          quint16 addend) {
    return transform(scrambled, startKey, multiplier, addend, false);
}

QByteArray ScramblePassword(const QString& password) {
    return ScrambleText(EncodeText(CodePage::Win1251, password));
}

QString UnscramblePassword(const QByteArray& scrambled) {
    return DecodeText(CodePage::Win1251, UnscrambleText(scrambled));
}
