/*
 * Checks and completes what is typed into the title identification cells of one instance sheet, by
 * the title kind read from that sheet. endEdit() routes each edit by row and column. In indicator
 * and attribute rows the displayed code and the internal code fill each other in. In object and
 * cut rows the code fills in its directory type, and a typed type is checked against the code.
 * Lookups go through CodeResolver or directory queries, and a found name can be copied into the
 * last title row.
 */
#include "table/ident/TitleSlotEntry.h"

#include "table/CodeResolver.h"
#include "core/db/DbStatement.h"
#include "core/Helpers.h"
#include "table/ident/IdentContext.h"
#include "table/IdentModel.h"
#include "core/Prompter.h"
#include "core/db/TdmMSSQL.h"
#include "table/ident/TitleKindController.h"
#include "book/format/EntryParser.h"
#include "book/model/Workbook.h"

#include <cmath>

using namespace TableLayout;

namespace {

const QString kNotFound = QStringLiteral("Код не найден в справочнике");
const QString kNotANumber = QStringLiteral("Введено не число или слишком большое число");

bool isCleared(const QString& text) {
    const QString t = text.trimmed();
    return t.isEmpty() || t == QLatin1String("0");
}

// A whole number that fits an internal code; false for anything else.
bool readWholeNumber(const QString& text, int& value) {
    double v = 0;
    // For example "12.5" fails the whole-number test and 3000000000 the range test; -2147483648 is
    // refused too, since its absolute value equals the bound.
    if (!EntryParser::parseNumber(text, v) || v != std::trunc(v) || std::fabs(v) >= 2147483648.0)
        return false;
    value = int(v);
    return true;
}

bool isIndicatorKind(int kind) {
    return kind == 0 || kind == 1; // "Показатель", "Признак"
}

bool isObjectKind(int kind) {
    return kind == 2 || kind == 3; // "Объект", "Разрез"
}

} // namespace

TitleSlotEntry::TitleSlotEntry(IdentContext& context) : m_ctx(context) {}

bool TitleSlotEntry::endEdit(int sheet, int row, int col, const QString& typed) {
    // The kind is chosen in "tip" only: typed by hand it would neither clear the old
    // identification nor reach the other instance sheets.
    if (row == int(TitleRow::Kind) && (col == kTitleValueCol || col == kTitleExtraCol)) {
        m_ctx.prompter.plain(QStringLiteral("Элемент заголовка выбирается из списка"));
        return false;
    }
    const int kind = TitleKindController::kindIndex(m_ctx.model.titleKind(sheet));
    if (isIndicatorKind(kind) && row >= int(TitleRow::Indicator) && row <= int(TitleRow::Attr2)) {
        if (col == kTitleExtraCol)
            return indicatorByDisplayedCode(sheet, row, typed);
        if (col == kTitleValueCol)
            return indicatorByInternalCode(sheet, row, typed);
    }
    if (isObjectKind(kind) && row >= int(TitleRow::Object) && row <= int(TitleRow::Cut4)) {
        if (col == kTitleValueCol)
            return objectCode(sheet, row, typed);
        if (col == kTitleExtraCol)
            return objectType(sheet, row, typed);
    }
    // Cells outside these blocks, or on a sheet with no kind, are accepted as typed.
    return true;
}

bool TitleSlotEntry::indicatorByDisplayedCode(int sheet, int row, const QString& typed) {
    CodeResolver resolver(m_ctx.dm, m_ctx.prompter);
    const IndicatorEntry e = resolver.ResolveIndicatorEntry(typed);
    if (!e.ok)
        return false;
    m_ctx.model.book().setNumber(sheet, row, kTitleValueCol, e.code);
    // A resolved code of 0 is still written but transfers no name.
    if (e.code != 0)
        transferName(sheet, e.name);
    return true;
}

bool TitleSlotEntry::indicatorByInternalCode(int sheet, int row, const QString& typed) {
    // A blank internal code is accepted without touching the displayed code; a lone 0 then zeroes
    // the displayed code without any lookup.
    if (IsBlank(typed))
        return true;
    Workbook& book = m_ctx.model.book();
    if (typed.trimmed() == QLatin1String("0")) {
        book.setNumber(sheet, row, kTitleExtraCol, 0);
        return true;
    }
    int code = 0;
    if (!readWholeNumber(typed, code)) {
        m_ctx.prompter.plain(kNotANumber);
        return false;
    }
    DbStatement& q = m_ctx.dm.query(QStringLiteral("quFindPok"));
    q.setParam(QStringLiteral("KODELMT"), code);
    q.open();
    const bool found = !q.isEmpty();
    const QString name = found ? q.value(QStringLiteral("NAMEFOLDER")).toString() : QString();
    const QString kodAlt = found ? q.value(QStringLiteral("KODALT")).toString() : QString();
    q.close();
    if (!found) {
        m_ctx.prompter.plain(kNotFound);
        return false;
    }
    // Alternative codes are texts: "001" must stay "001".
    if (IsBlank(kodAlt))
        book.setNumber(sheet, row, kTitleExtraCol, -double(code));
    else
        book.setText(sheet, row, kTitleExtraCol, kodAlt.left(20));
    transferName(sheet, name);
    return true;
}

bool TitleSlotEntry::objectCode(int sheet, int row, const QString& typed) {
    CodeResolver resolver(m_ctx.dm, m_ctx.prompter);
    const ObjectEntry e = resolver.ResolveObjectEntry(typed);
    if (!e.ok)
        return false;
    // The resolved type goes to the extra column whether or not the code is 0.
    m_ctx.model.book().setNumber(sheet, row, kTitleExtraCol, e.type);
    if (e.code != 0)
        transferName(sheet, e.name);
    return true;
}

// The type says which directory the code belongs to. Typed by hand it is taken only when
// it names the directory that holds the code; blank or "0" clears the code with it.
bool TitleSlotEntry::objectType(int sheet, int row, const QString& typed) {
    Workbook& book = m_ctx.model.book();
    if (isCleared(typed)) {
        book.setNumber(sheet, row, kTitleValueCol, 0);
        return true;
    }
    int type = 0;
    if (!readWholeNumber(typed, type) || type < 0) {
        m_ctx.prompter.plain(kNotANumber);
        return false;
    }
    // The type is checked against the code already on the sheet, by its absolute value; with no
    // code there is nothing to check, so the type is refused.
    const int code = m_ctx.model.titleCode(sheet, TitleRow(row));
    if (code == 0 || !codeIsInDirectory(std::abs(code), type)) {
        m_ctx.prompter.plain(kNotFound);
        return false;
    }
    return true;
}

bool TitleSlotEntry::codeIsInDirectory(int code, int type) {
    const bool objects = type == kObjectsDirectoryType;
    DbStatement& q =
        m_ctx.dm.query(objects ? QStringLiteral("quFindElm") : QStringLiteral("quFindAgr"));
    q.setParam(QStringLiteral("KODFOLDER"), objects ? QVariant(code) : QVariant(double(code)));
    q.open();
    // For the objects directory a row for the code is enough; for any other type one of the code's
    // rows must have NUMAGR equal to the type, e.g. code 120 with type 3 needs a row with NUMAGR
    // 3.
    bool found = objects && !q.isEmpty();
    if (!objects)
        found = q.locate(QStringLiteral("NUMAGR"), type);
    q.close();
    return found;
}

void TitleSlotEntry::transferName(int sheet, const QString& name) {
    // The name goes to the value column of the last title row, and only while the option is on.
    if (m_ctx.options.transferNames)
        m_ctx.model.book().setText(sheet, kLastTitleRow, kTitleValueCol, name);
}
