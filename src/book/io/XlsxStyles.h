#pragma once

#include "book/model/CellFormat.h"

#include <QByteArray>
#include <QString>

#include <vector>

// The cell styles of an .xlsx (xl/styles.xml): each cellXfs entry as one of our formats.
namespace XlsxStyles {

// The formats in cellXfs order; false when the XML is malformed.
bool read(const QByteArray& xml, std::vector<CellFormat>* styles, QString* reason);

// The code of a built-in number format id ("0.00" for 2); empty for ids without one.
QString builtInFormat(int id);
// A custom code in our terms: locale tags dropped, currency tags as quoted text.
QString customFormat(const QString& code);

} // namespace XlsxStyles
