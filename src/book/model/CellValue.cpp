/*
 * Maps each of the six spreadsheet errors to its display text and back through one table.
 */
#include "book/model/CellValue.h"

namespace {

struct ErrorName {
    CellError error;
    const char16_t* text;
};

constexpr ErrorName kErrorNames[] = {
    {CellError::Div0, u"#DIV/0!"}, {CellError::Value, u"#VALUE!"}, {CellError::Ref, u"#REF!"},
    {CellError::Name, u"#NAME?"},  {CellError::NA, u"#N/A"},       {CellError::Num, u"#NUM!"},
};

} // namespace

QString errorText(CellError error) {
    for (const ErrorName& n : kErrorNames)
        if (n.error == error)
            return QString::fromUtf16(n.text);
    // An error not in the table gives an empty string.
    return {};
}

// Case-insensitive, so "#n/a" gives NA; any other text gives None.
CellError errorFromText(QStringView text) {
    for (const ErrorName& n : kErrorNames)
        if (text.compare(QStringView(n.text), Qt::CaseInsensitive) == 0)
            return n.error;
    return CellError::None;
}
