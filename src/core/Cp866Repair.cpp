/*
 * Reinterprets characters as bytes of code page 866 and gives their Windows-1251 form. Cp866Repair
 * takes a character's Windows-1251 byte (or its code below 256), Cp866RepairByte reads that byte
 * as CP866, and Cp866RepairText applies this to a whole text. 0x40 is the result for bytes with no
 * repair, and Cp866RepairText leaves those characters unchanged.
 */
#include "core/Cp866Repair.h"

#include "core/CodePages.h"

namespace {

// Box-drawing bytes of code page 866, which Windows-1251 cannot show.
unsigned char boxDrawingReplacement(unsigned char b) {
    // Returns 0 for bytes it does not list, which Cp866RepairByte takes as "no replacement".
    switch (b) {
    case 0xB3:
        return 0xA6;
    case 0xB4:
        return '+';
    case 0xB6:
        return 0xA6;
    case 0xB7:
        return 0xAC;
    case 0xBA:
        return 0x16;
    case 0xBD:
        return '-';
    case 0xBF:
        return 0xAC;
    case 0xC0:
        return 'L';
    case 0xC1:
        return '+';
    case 0xC2:
        return 'T';
    case 0xC3:
        return '+';
    case 0xC4:
        return '-';
    case 0xC5:
        return '+';
    case 0xC7:
        return 0xA6;
    case 0xCD:
        return '=';
    case 0xD0:
        return 0xA6;
    case 0xD2:
        return 'T';
    case 0xD3:
        return 'L';
    case 0xD6:
        return 0xE3;
    case 0xD7:
        return '+';
    case 0xD9:
        return '-';
    case 0xDA:
        return '-';
    default:
        return 0;
    }
}

bool isCp866Letter(unsigned char b) {
    // Includes 0xF0-0xF1, the first two entries of the CP866 tail table.
    return (b >= 0x80 && b <= 0xAF) || (b >= 0xE0 && b <= 0xF1);
}

} // namespace

unsigned char Cp866RepairByte(unsigned char b) {
    if (isCp866Letter(b)) {
        unsigned char out;
        // Example: 0x80 decodes as CP866 to U+0410, which Windows-1251 encodes as 0xC0.
        if (EncodeChar(CodePage::Win1251, DecodeByte(CodePage::Cp866, b), out))
            return out;
    }
    if (unsigned char box = boxDrawingReplacement(b))
        return box;
    if (b == 0 || b == 26)
        return ' ';
    return 0x40;
}

// Example: U+0410 has the Windows-1251 byte 0xC0, which is not a CP866 letter byte, so the box
// switch turns it into 'L'.
unsigned char Cp866Repair(QChar c) {
    unsigned char b;
    if (!EncodeChar(CodePage::Win1251, c, b)) {
        if (c.unicode() >= 256)
            return 0x40;
        // Characters outside Windows-1251 but below 256 are used as the byte directly.
        b = uchar(c.unicode());
    }
    return Cp866RepairByte(b);
}

QString Cp866RepairText(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        const unsigned char b = Cp866Repair(c);
        if (b != 0x40)
            c = DecodeByte(CodePage::Win1251, b);
    }
    return out;
}
