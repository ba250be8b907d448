/*
 * Reads and writes a table's identification as it is stored in the workbook. It covers the title
 * and header row counts in sheet 1's layout cell, the slots on the row identification sheet
 * (second to last) and the column identification sheet (last), the title block of each instance
 * sheet, and the settings column. readGeometry has to run before colSlotRow, lastHeaderRow or
 * firstBodyRow are used, because they all depend on m_headerRows. Codes are read through codeAt,
 * which gives 0 for a missing sheet or a non-numeric cell, so 0 means "not given" throughout.
 * identify merges these sources element by element.
 */
#include "table/IdentModel.h"

#include "core/Helpers.h"
#include "core/Prompter.h"
#include "book/model/Workbook.h"

#include <algorithm>
#include <cmath>

using namespace TableLayout;

namespace {

// The leading spaces are part of the caption as written; %1 receives 1 to 4 for cuts and 1 or 2
// for attributes.
const QString kCutCaption = QStringLiteral("           разрез %1");
const QString kAttrCaption = QStringLiteral("          признак %1");

// An object or cut code is looked up by its magnitude ("-3" finds 3) and stays as typed:
// the code that was found is the one the table names.
int foundCode(int typed) {
    return typed < 0 ? -typed : typed;
}

// This is a range test on the enum values, so any slot whose value lies between Object and Cut4
// counts as an element slot.
bool isElementSlot(Slot s) {
    return s >= Slot::Object && s <= Slot::Cut4;
}

} // namespace

IdentModel::IdentModel(Workbook& book, Prompter& prompter) : m_book(book), m_prompter(prompter) {}

int IdentModel::sheetCount() const {
    return m_book.sheetCount();
}

// start is 1-based and the field is five characters wide; a blank or non-numeric field gives 0.
// Example: in "3     12   ", start 1 reads "3    " as 3, and start 7 reads "12   " as 12.
int IdentModel::layoutField(const QString& text, int start) {
    bool ok = false;
    const int value = text.mid(start - 1, 5).trimmed().toInt(&ok);
    return ok ? value : 0;
}

// Padding to start + 4 characters makes sure the five characters replaced (indices start-1 to
// start+3) exist. Example: an empty text with start 1 and value 1 becomes "1    "; setting start 7
// to 1 then gives "1     1    ".
QString IdentModel::withLayoutField(const QString& text, int start, int value) {
    QString result = PadRight(text, start + 4);
    result.replace(start - 1, 5, PadRight(QString::number(value), 5));
    return result;
}

void IdentModel::readGeometry() {
    // Only sheet 1 is read; the other instance sheets hold copies that writeLayout keeps in step.
    const QString layout = m_book.sheet(1).text(kLayoutRow, kLayoutCol);
    // A damaged layout cell must not push the title or header out of their rows.
    m_titleRows = std::clamp(layoutField(layout, 1), 1, kMaxTitleRows);
    // A blank field reads as 0, and the clamp turns it into 1.
    m_headerRows = std::clamp(layoutField(layout, 7), 1, 1000);
}

// Each instance sheet keeps the rest of its own layout text; only the one field is rewritten. The
// identification sheets are not touched.
void IdentModel::writeLayout(int start, int value) {
    for (int s = 1; s <= instanceCount(); ++s) {
        const QString layout = m_book.sheet(s).text(kLayoutRow, kLayoutCol);
        m_book.setText(s, kLayoutRow, kLayoutCol, withLayoutField(layout, start, value));
    }
}

void IdentModel::setTitleRows(int rows) {
    // The value is stored and written as given; only readGeometry clamps.
    m_titleRows = rows;
    writeLayout(1, rows);
}

void IdentModel::setHeaderRows(int rows) {
    m_headerRows = rows;
    writeLayout(7, rows);
}

// Gives 0 for a missing sheet or a non-number cell. Numbers are passed through TruncToInt together
// with the prompter.
int IdentModel::codeAt(int sheet, int row, int col) const {
    if (!m_book.hasSheet(sheet))
        return 0;
    const CellValue v = m_book.sheet(sheet).value(row, col);
    if (v.type != CellValue::Number)
        return 0;
    return TruncToInt(v.number, m_prompter);
}

// Unlike codeAt, the number is not truncated, so a fractional code such as -2.5 comes back as 2.5.
double IdentModel::elementCodeAt(int sheet, int row, int col) const {
    if (!m_book.hasSheet(sheet))
        return 0;
    const CellValue v = m_book.sheet(sheet).value(row, col);
    if (v.type != CellValue::Number || !std::isfinite(v.number))
        return 0;
    return std::fabs(v.number);
}

// A negative cut selects the object and its type; cut 0 to 3 selects that cut. The code keeps its
// full double value, while the type goes through rowCode as an int.
ElementRef IdentModel::rowElement(int row, int cut) const {
    const Slot code = cut < 0 ? Slot::Object : cutSlot(cut);
    const Slot type = cut < 0 ? Slot::ObjectType : cutTypeSlot(cut);
    return {elementCodeAt(rowIdentSheet(), row, rowSlotCol(code)), rowCode(row, type)};
}

ElementRef IdentModel::colElement(int col, int cut) const {
    const Slot code = cut < 0 ? Slot::Object : cutSlot(cut);
    const Slot type = cut < 0 ? Slot::ObjectType : cutTypeSlot(cut);
    return {elementCodeAt(colIdentSheet(), colSlotRow(code), col), colCode(col, type)};
}

ElementRef IdentModel::titleElement(int sheet, int cut) const {
    const TitleRow r = cut < 0 ? TitleRow::Object : titleCutRow(cut);
    // The code and its type sit in the same title row: the code in the value column and the type
    // in the extra column.
    return {elementCodeAt(sheet, int(r), kTitleValueCol), titleCode(sheet, r, kTitleExtraCol)};
}

PeriodBound IdentModel::periodAt(int sheet, int row, int col) const {
    if (!m_book.hasSheet(sheet))
        return {};
    const Sheet& s = m_book.sheet(sheet);
    // A missing sheet yields a blank bound with isYear true. isYear is set only when the number
    // format is exactly "General".
    return {s.entry(row, col), s.format(row, col).numberFormat == QLatin1String("General")};
}

int IdentModel::rowCode(int row, Slot s) const {
    const int code = codeAt(rowIdentSheet(), row, rowSlotCol(s));
    // Object and cut codes lose their sign here; every other slot keeps the code as typed.
    return isElementSlot(s) ? foundCode(code) : code;
}
int IdentModel::colCode(int col, Slot s) const {
    const int code = codeAt(colIdentSheet(), colSlotRow(s), col);
    return isElementSlot(s) ? foundCode(code) : code;
}
int IdentModel::titleCode(int sheet, TitleRow r, int col) const {
    const int code = codeAt(sheet, int(r), col);
    // Only the value column of the Object to Cut4 rows is an element code. The type in the extra
    // column keeps its sign.
    const bool element = col == kTitleValueCol && r >= TitleRow::Object && r <= TitleRow::Cut4;
    return element ? foundCode(code) : code;
}

PeriodBound IdentModel::rowPeriod(int row, Slot s) const {
    return periodAt(rowIdentSheet(), row, rowSlotCol(s));
}
PeriodBound IdentModel::colPeriod(int col, Slot s) const {
    return periodAt(colIdentSheet(), colSlotRow(s), col);
}
PeriodBound IdentModel::titlePeriod(int sheet, TitleRow r) const {
    return periodAt(sheet, int(r), kTitleValueCol);
}

bool IdentModel::rowMarkedHidden(int row) const {
    // The trimmed text has to equal hideMarker exactly; any other text leaves the row shown.
    return m_book.sheet(rowIdentSheet()).text(row, rowSlotCol(Slot::HideMarker)).trimmed() ==
           hideMarker();
}

bool IdentModel::colMarkedHidden(int col) const {
    return m_book.sheet(colIdentSheet()).text(colSlotRow(Slot::HideMarker), col).trimmed() ==
           hideMarker();
}

QString IdentModel::titleKind(int sheet) const {
    return m_book.sheet(sheet).text(int(TitleRow::Kind), kTitleValueCol);
}

namespace {

// The captions of a slot on the row identification sheet and on the column one.
struct SlotCaptions {
    Slot slot;
    QString onRows;
    QString onCols;
};
// Row captions hold "\r\n" so they wrap onto two lines in the caption row. Cut and cut type slots
// are absent from this table because slotCaption numbers them itself.
const SlotCaptions kSlotCaptions[] = {
    {Slot::HideMarker, QStringLiteral("Скрытые\r\nстроки"), QStringLiteral("Скрытые колонки")},
    {Slot::IndicatorCode, QStringLiteral("Код\r\nпоказателя"), QStringLiteral("Код показателя")},
    {Slot::IndicatorShown, QStringLiteral("Показатель\r\n"), QStringLiteral("Показатель")},
    {Slot::Attr1Code, QStringLiteral("Код\r\nпризнака 1"), QStringLiteral("Код признака 1")},
    {Slot::Attr1Shown, QStringLiteral("\r\nпризнак 1"), kAttrCaption.arg(1)},
    {Slot::Attr2Code, QStringLiteral("Код\r\nпризнака 2"), QStringLiteral("Код признака 2")},
    {Slot::Attr2Shown, QStringLiteral("\r\nпризнак 2"), kAttrCaption.arg(2)},
    {Slot::Object, QStringLiteral("Объект\r\n"), QStringLiteral("Объект")},
    {Slot::Level, QStringLiteral("\r\nУровень"), QStringLiteral("Уровень")},
    {Slot::PeriodStart, QStringLiteral("Начало\r\nПериода"), QStringLiteral("Начало периода")},
    {Slot::PeriodEnd, QStringLiteral("Конец\r\nПериода"), QStringLiteral("Конец периода")},
    {Slot::ObjectType, QStringLiteral("Тип О"), QStringLiteral("Тип О")},
};

// Example: Cut3 gives i - Cut1 + 1 = 3, so the caption is numbered 3. A slot found in neither
// range nor the table gives an empty caption.
QString slotCaption(Slot s, bool rows) {
    const int i = int(s);
    if (s >= Slot::Cut1 && s <= Slot::Cut4)
        return rows ? QStringLiteral("\r\nразрез %1").arg(i - int(Slot::Cut1) + 1)
                    : kCutCaption.arg(i - int(Slot::Cut1) + 1);
    if (s >= Slot::Cut1Type && s <= Slot::Cut4Type)
        return QStringLiteral("Тип P%1").arg(i - int(Slot::Cut1Type) + 1);
    for (const SlotCaptions& c : kSlotCaptions)
        if (c.slot == s)
            return rows ? c.onRows : c.onCols;
    return {};
}

} // namespace

QString IdentModel::rowSlotCaption(Slot s) {
    return slotCaption(s, true);
}

QString IdentModel::colSlotCaption(Slot s) {
    return slotCaption(s, false);
}

QString IdentModel::titleCaption(TitleRow r) {
    // Below its two lines of guidance the title block names its values as the column
    // identification sheet does.
    switch (r) {
    case TitleRow::Hint:
        return QStringLiteral("Идентификация заголовка");
    case TitleRow::Kind:
        return QStringLiteral("Что поместить в заголовок: ");
    case TitleRow::Indicator:
        return colSlotCaption(Slot::IndicatorShown);
    case TitleRow::Attr1:
        return colSlotCaption(Slot::Attr1Shown);
    case TitleRow::Attr2:
        return colSlotCaption(Slot::Attr2Shown);
    default:
        break;
    }
    // Title rows Object to PeriodEnd map onto slots by the same offset from Object, so both enums
    // must keep these entries in the same order.
    if (r >= TitleRow::Object && r <= TitleRow::PeriodEnd)
        return colSlotCaption(Slot(int(r) - int(TitleRow::Object) + int(Slot::Object)));
    return {};
}

// Code slots, type slots and the hide marker return false; InitialWorkbook hides their columns.
bool IdentModel::slotShown(Slot s) {
    switch (s) {
    case Slot::IndicatorShown:
    case Slot::Attr1Shown:
    case Slot::Attr2Shown:
    case Slot::Object:
    case Slot::Cut1:
    case Slot::Cut2:
    case Slot::Cut3:
    case Slot::Cut4:
    case Slot::Level:
    case Slot::PeriodStart:
    case Slot::PeriodEnd:
        return true;
    default:
        return false;
    }
}

int IdentModel::setting(Setting s) const {
    // The Setting value is itself the row on the row identification sheet.
    return codeAt(rowIdentSheet(), int(s), kSettingsCol);
}

void IdentModel::setSetting(Setting s, int value) {
    m_book.setNumber(rowIdentSheet(), int(s), kSettingsCol, value);
}

int IdentModel::columnSpecialKind(int col) const {
    // Row 1 of the column identification sheet holds the kind; 0 marks a data column.
    return codeAt(colIdentSheet(), 1, col);
}

int IdentModel::headerRowSpecialKind(int row) const {
    return codeAt(colIdentSheet(), row, kSettingsCol);
}

int IdentModel::extraTextLines() const {
    // Out-of-range values clamp into 0 to kMaxExtraTextLines, both on reading and on writing.
    return std::clamp(codeAt(colIdentSheet(), kTextLinesRow, kSettingsCol), 0, kMaxExtraTextLines);
}

void IdentModel::setExtraTextLines(int k) {
    m_book.setNumber(colIdentSheet(), kTextLinesRow, kSettingsCol,
                     std::clamp(k, 0, kMaxExtraTextLines));
}

int IdentModel::sheetLevel(int sheet) const {
    return titleCode(sheet, TitleRow::Level);
}

// Each part is chosen on its own, so one cell may take its indicator from the row and its object
// from the title. Example: row indicator 0, column 15, title 7 gives 15.
CellIdent IdentModel::identify(int sheet, int row, int col) const {
    CellIdent id;
    auto pick = [](int rowValue, int colValue, int titleValue) {
        return rowValue != 0 ? rowValue : colValue != 0 ? colValue : titleValue;
    };
    // An element is chosen by its code alone, and its type travels with it, even when that type is
    // 0.
    auto pickRef = [](ElementRef rowRef, ElementRef colRef, ElementRef titleRef) {
        return rowRef.code != 0 ? rowRef : colRef.code != 0 ? colRef : titleRef;
    };
    auto pickPeriod = [](PeriodBound rowP, PeriodBound colP, PeriodBound titleP) {
        return !rowP.blank() ? rowP : !colP.blank() ? colP : titleP;
    };

    id.indicator = pick(rowCode(row, Slot::IndicatorCode), colCode(col, Slot::IndicatorCode),
                        titleCode(sheet, TitleRow::Indicator));
    id.attr1 = pick(rowCode(row, Slot::Attr1Code), colCode(col, Slot::Attr1Code),
                    titleCode(sheet, TitleRow::Attr1));
    id.attr2 = pick(rowCode(row, Slot::Attr2Code), colCode(col, Slot::Attr2Code),
                    titleCode(sheet, TitleRow::Attr2));
    id.object = pickRef(rowElement(row), colElement(col), titleElement(sheet));
    for (int i = 0; i < 4; ++i)
        id.cuts[size_t(i)] =
            pickRef(rowElement(row, i), colElement(col, i), titleElement(sheet, i));
    id.start = pickPeriod(rowPeriod(row, Slot::PeriodStart), colPeriod(col, Slot::PeriodStart),
                          titlePeriod(sheet, TitleRow::PeriodStart));
    id.end = pickPeriod(rowPeriod(row, Slot::PeriodEnd), colPeriod(col, Slot::PeriodEnd),
                        titlePeriod(sheet, TitleRow::PeriodEnd));
    return id;
}
