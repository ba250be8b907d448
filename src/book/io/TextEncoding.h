#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The encodings text files arrive in: UTF-8 (with or without a byte-order mark), the
// Windows Cyrillic code page, the DOS one, and UTF-16 with its byte-order mark (the
// "Unicode text" spreadsheet programs save).
namespace TextEncoding {

enum class Encoding { Auto, Utf8, Windows1251, Cp866, Utf16 };

bool isUtf8(QByteArrayView bytes);
// UTF-16 when the bytes start with its mark; UTF-8 when they are valid UTF-8; otherwise whichever
// Cyrillic code page makes the bytes read as letters rather than box drawing.
Encoding detect(QByteArrayView bytes);
// Auto detects; `used` receives the encoding applied. A UTF-8 byte-order mark is dropped;
// a UTF-16 one gives the byte order (little-endian without it).
QString decode(QByteArrayView bytes, Encoding encoding, Encoding* used = nullptr);
// Characters the code page lacks become "?"; UTF-16 is written little-endian with its mark.
QByteArray encode(const QString& text, Encoding encoding);
bool hasUtf16Mark(QByteArrayView bytes);
// NUL bytes, or control characters in more than one byte of twenty: not a text file.
bool looksBinary(QByteArrayView bytes);
// As the text import wizard lists it.
QString name(Encoding encoding);

} // namespace TextEncoding
