/*
 * Builds the protocol as fixed-width text: the column header is written on the first add only, and
 * each line after it holds the name cut to 34 characters and both codes right-aligned in 11.
 */
#include "directories/RecodingProtocol.h"

namespace {

constexpr int kNameWidth = 34;
constexpr int kCodeWidth = 11;

} // namespace

void RecodingProtocol::add(const QString& name, const QString& oldCode, const QString& newCode) {
    if (m_text.isEmpty())
        m_text = m_nameTitle.leftJustified(kNameWidth + 1) +
                 QStringLiteral("Код старый  Код новый\r\n") + QString(57, QLatin1Char('-')) +
                 QStringLiteral("\r\n");
    m_text += name.left(kNameWidth).leftJustified(kNameWidth) + oldCode.rightJustified(kCodeWidth) +
              newCode.rightJustified(kCodeWidth) + QStringLiteral("\r\n");
}
