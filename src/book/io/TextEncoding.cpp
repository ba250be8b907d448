/*
 * Decodes and encodes the bytes of text files in one of four encodings, and guesses the encoding
 * when asked. Detection tries a UTF-16 byte-order mark first, then UTF-8 validity, and only then
 * weighs the two Cyrillic code pages against each other by scoring how their upper-half tables
 * read the bytes. The code pages are decoded through those same tables. NUL characters are dropped
 * from the results of byte-by-byte decoding. UTF-16 takes its byte order from the mark.
 */
#include "book/io/TextEncoding.h"
#include "core/CodePages.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace TextEncoding {

namespace {

// One character per byte, so the result has exactly bytes.size() characters: bytes below 0x80 stay
// as they are, and each upper-half byte indexes the 128-entry table, e.g. byte 0xC5 reads
// upper[0x45].
QString decodeTable(QByteArrayView bytes, const char16_t* upper) {
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* d = out.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *d++ = QChar(b < 0x80 ? char16_t(b) : upper[b - 0x80]);
    }
    return out;
}

bool isCyrillicLetter(char16_t c) {
    return (c >= 0x0410 && c <= 0x044F) || c == 0x0401 || c == 0x0451;
}

// How much a decoding looks like Russian text: letters count for it, the box-drawing
// characters a wrong guess produces count against it.
long plausibility(QByteArrayView bytes, const char16_t* upper) {
    long score = 0;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // ASCII bytes read the same in both code pages, so only the upper half moves the score.
        if (b < 0x80)
            continue;
        const char16_t u = upper[b - 0x80];
        // A byte that one table maps to a letter and the other to box drawing moves the two scores
        // by +1 and −3, so ten such bytes score 10 against −30.
        if (isCyrillicLetter(u))
            ++score;
        else if (u >= 0x2500 && u <= 0x25FF)
            score -= 3;
    }
    return score;
}

} // namespace

bool isUtf8(QByteArrayView bytes) {
    // Stateless, so the whole view is judged by itself and no partial sequence is carried over.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The text itself is discarded; decoding is needed only so that hasError reflects every
    // sequence.
    const QString text = utf8(bytes);
    return !utf8.hasError();
}

bool hasUtf16Mark(QByteArrayView bytes) {
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

Encoding detect(QByteArrayView bytes) {
    // The mark is checked first because UTF-16 text of Latin letters is full of zero bytes, which
    // are valid UTF-8 and would otherwise be taken as UTF-8.
    if (hasUtf16Mark(bytes))
        return Encoding::Utf16;
    // Pure ASCII and empty input are valid UTF-8, so they never reach the code-page scoring.
    if (bytes.startsWith("\xEF\xBB\xBF") || isUtf8(bytes))
        return Encoding::Utf8;
    // The comparison is strict: a tie, including bytes with no upper-half letter or box character
    // at all, goes to Windows-1251.
    return plausibility(bytes, UpperHalf(CodePage::Cp866)) >
                   plausibility(bytes, UpperHalf(CodePage::Win1251))
               ? Encoding::Cp866
               : Encoding::Windows1251;
}

namespace {

// A zero byte is no character of a text read byte by byte (a UTF-16 file read as ANSI
// holds one after every letter): it would only travel on into cells and files.
QString withoutZeros(QString text, QByteArrayView bytes) {
    // The text is only copied and searched when a zero byte exists.
    if (bytes.contains('\0'))
        text.remove(QChar(0));
    return text;
}

} // namespace

QString decode(QByteArrayView bytes, Encoding encoding, Encoding* used) {
    if (encoding == Encoding::Auto)
        encoding = detect(bytes);
    if (used)
        *used = encoding;
    switch (encoding) {
    case Encoding::Windows1251:
        return withoutZeros(decodeTable(bytes, UpperHalf(CodePage::Win1251)), bytes);
    case Encoding::Cp866:
        return withoutZeros(decodeTable(bytes, UpperHalf(CodePage::Cp866)), bytes);
    case Encoding::Utf16: {
        const bool marked = hasUtf16Mark(bytes);
        // Without a mark the order defaults to little-endian; only a leading FE FF selects
        // big-endian.
        QStringDecoder utf16(bytes.startsWith("\xFE\xFF") ? QStringDecoder::Utf16BE
                                                          : QStringDecoder::Utf16LE);
        return utf16(marked ? bytes.sliced(2) : bytes);
    }
    // Utf8 lands here; Auto cannot, having been replaced by detect above.
    default:
        break;
    }
    // The mark is dropped before decoding so it does not become a character at the start of the
    // text.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    return withoutZeros(QString::fromUtf8(bytes), bytes);
}

QByteArray encode(const QString& text, Encoding encoding) {
    switch (encoding) {
    case Encoding::Utf16: {
        // WriteBom puts FF FE before the data, which decode reads back as little-endian.
        QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
        return utf16(text);
    }
    case Encoding::Cp866:
        return EncodeText(CodePage::Cp866, text);
    case Encoding::Windows1251:
        return EncodeText(CodePage::Win1251, text);
    // Utf8 and Auto both write UTF-8 without a byte-order mark.
    default:
        return text.toUtf8();
    }
}

bool looksBinary(QByteArrayView bytes) {
    // UTF-16 text has a zero byte in most ASCII characters, so a marked file is exempted before
    // the zero test.
    if (hasUtf16Mark(bytes))
        return false;
    // Only the first 64 KiB is examined, which keeps the cost bounded on large files.
    const QByteArrayView head = bytes.first(qMin<qsizetype>(bytes.size(), 65536));
    qsizetype controls = 0;
    for (const char c : head) {
        const auto b = static_cast<unsigned char>(c);
        if (b == 0)
            return true;
        if (b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f' && b != 0x1A)
            ++controls;
    }
    // More than one control in twenty: a 1000-byte head needs 51 controls (1020 > 1000); with 50
    // it is still text, and an empty head is text.
    return controls * 20 > head.size();
}

QString name(Encoding encoding) {
    switch (encoding) {
    case Encoding::Utf8:
        return QStringLiteral("UTF-8");
    case Encoding::Windows1251:
        return QStringLiteral("Windows (ANSI)");
    case Encoding::Cp866:
        return QStringLiteral("DOS");
    case Encoding::Utf16:
        return QStringLiteral("Юникод (UTF-16)");
    default:
        // Auto and any other value get the automatic label.
        return QStringLiteral("Автоматически");
    }
}

} // namespace TextEncoding
