/*
 * Reads, writes, checks and lists the control conditions of a table. Each condition and its
 * message are kept as plain texts in slots of the identification sheets. A row condition lives in
 * its row on the row identification sheet, and a column condition lives below the last header row
 * of the column identification sheet. begin checks the cursor position and reads the current texts
 * into a draft. apply then test-parses the edited condition as a one-cell validation rule before
 * store writes both texts. list writes every non-empty condition of a sheet, column conditions
 * first, into a protocol.
 */
#include "calc/ControlConditions.h"

#include "table/IdentModel.h"
#include "core/Prompter.h"
#include "table/TableLayout.h"
#include "book/model/CellAddress.h"
#include "book/model/Workbook.h"

using namespace TableLayout;

ControlConditions::ControlConditions(IdentModel& model, Prompter& prompter)
    : m_model(model), m_prompter(prompter) {}

int ControlConditions::slotSheet(ControlLine line) const {
    // Row lines use the row identification sheet and column lines use the column identification
    // sheet; no other sheet holds slots.
    return line == ControlLine::Row ? m_model.rowIdentSheet() : m_model.colIdentSheet();
}

std::pair<int, int> ControlConditions::slotCell(ControlLine line, int index, int slot) const {
    if (line == ControlLine::Row)
        return {index, slot + 2};
    return {m_model.lastHeaderRow() + slot, index};
}

QString ControlConditions::slotText(ControlLine line, int index, int slot) const {
    const auto [row, col] = slotCell(line, index, slot);
    // Trimming makes a slot holding only blanks read as empty, so it counts as no condition.
    return m_model.book().sheet(slotSheet(line)).text(row, col).trimmed();
}

QString ControlConditions::condition(ControlLine line, int index) const {
    return slotText(line, index, int(Slot::Control));
}

QString ControlConditions::message(ControlLine line, int index) const {
    const QString own = slotText(line, index, kMessageSlot);
    // Tables written before the message had its own slot keep it where the unit goes.
    if (own.isEmpty() && !condition(line, index).isEmpty())
        return slotText(line, index, int(Slot::Unit));
    // When the own slot is empty and there is no condition, the empty text is returned and the
    // unit slot is not consulted.
    return own;
}

void ControlConditions::store(ControlLine line, int index, const QString& cond,
                              const QString& msg) {
    Workbook& book = m_model.book();
    const int sheet = slotSheet(line);
    // The condition and message are written to two slots of the same line, both on the sheet
    // chosen by slotSheet.
    const auto [cr, cc] = slotCell(line, index, int(Slot::Control));
    const auto [mr, mc] = slotCell(line, index, kMessageSlot);
    // As texts: a condition typed with "=" must not turn into a formula of that sheet.
    book.setText(sheet, cr, cc, cond);
    book.setText(sheet, mr, mc, msg);
}

int ControlConditions::lastHeaderColumn(int sheet) const {
    const int row = m_model.lastHeaderRow();
    const Sheet& s = m_model.book().sheet(sheet);
    // The search runs right to left from the last used column of the header row, so the first
    // non-empty entry found is the rightmost one.
    for (int c = s.lastColInRow(row); c >= kFirstDataCol; --c)
        if (!s.entry(row, c).isEmpty())
            return c;
    // When no header entry exists, the result is one before kFirstDataCol, so loops from
    // kFirstDataCol to this value run zero times.
    return kFirstDataCol - 1;
}

int ControlConditions::firstLineColumn() const {
    // Every column of the column identification sheet that is not a data column moves the result
    // one step right. With two such columns anywhere from kFirstDataCol on, the result is
    // kFirstDataCol+2.
    int col = kFirstDataCol;
    const int last = m_model.book().sheet(m_model.colIdentSheet()).lastCol();
    for (int c = kFirstDataCol; c <= last; ++c)
        if (!m_model.isDataColumn(c))
            ++col;
    return col;
}

std::optional<ConditionDraft> ControlConditions::begin(ControlLine line, int sheet, int row,
                                                       int col) {
    ConditionDraft d;
    d.line = line;
    d.sheet = sheet;
    d.row = row;
    d.col = col;
    // Both kinds of condition may only be started in the body of an instance sheet; header and
    // non-instance cells are refused with a message.
    const bool inBody = m_model.isInstanceSheet(sheet) && row >= m_model.firstBodyRow();
    if (line == ControlLine::Row) {
        if (!inBody || col != firstLineColumn()) {
            m_prompter.plain(QStringLiteral(
                "Условие контроля над строкой задается\r     в первой колонке таблицы!"));
            return std::nullopt;
        }
        d.caption = QStringLiteral("Установка условий контроля над строкой");
    } else {
        // A column condition must be entered in the first body row, in any column from
        // kFirstDataCol on.
        if (!inBody || row != m_model.firstBodyRow() || col < kFirstDataCol) {
            m_prompter.plain(QStringLiteral(
                "Условие контроля над колонкой задается\r     в первой строке таблицы!"));
            return std::nullopt;
        }
        d.caption = QStringLiteral("Установка условий контроля над колонкой");
    }
    // A row line is stored by its body row and a column line by its column; this must match the
    // index used by store and apply.
    const int index = line == ControlLine::Row ? row : col;
    d.condition = condition(line, index);
    d.message = message(line, index);
    // A new condition starts from the cell's own relative address; nothing is written.
    if (d.condition.isEmpty())
        d.condition = cellName(row, col);
    return d;
}

ControlConditions::Applied ControlConditions::apply(const ConditionDraft& d, const QString& cond,
                                                    const QString& msg) {
    // The message is tested first, so an empty message is reported even when the condition is also
    // empty or invalid.
    if (msg.trimmed().isEmpty()) {
        m_prompter.plain(QStringLiteral("Не задан текст сообщения об ошибке!"));
        return Applied::NoMessage;
    }
    Workbook& book = m_model.book();
    const CellRange cell = CellRange::cell(d.row, d.col);
    QString error;
    // The rule is set only to learn whether the spreadsheet accepts the condition; it is removed
    // on the next line whatever the outcome, so no rule stays on the cell.
    const bool ok = book.setValidation(d.sheet, cell, cond.trimmed(), msg.trimmed(), &error);
    book.removeValidation(d.sheet, cell);
    // An empty condition is refused as well, even when setValidation accepts it.
    if (!ok || cond.trimmed().isEmpty()) {
        m_prompter.error(QStringLiteral("Условие задано неверно"));
        return Applied::BadCondition;
    }
    // Both texts are stored trimmed, matching the trimmed form that condition and message read
    // back.
    store(d.line, d.line == ControlLine::Row ? d.row : d.col, cond.trimmed(), msg.trimmed());
    return Applied::Stored;
}

bool ControlConditions::list(int sheet, const QString& tableCaption, ProtocolText& protocol) {
    bool found = false;
    // The protocol header is started lazily, at the first non-empty condition, so a sheet without
    // conditions opens no protocol.
    auto add = [&](ControlLine line, int index) {
        const QString cond = condition(line, index);
        if (cond.isEmpty())
            return;
        if (!found) {
            protocol.start(QStringLiteral("Условия контроля"),
                           QStringLiteral("Таблица \"") + tableCaption + QStringLiteral("\"     ") +
                               ProtocolDate() + QStringLiteral("\r\n"));
            // When the first condition found is a column condition, an empty line follows the
            // header.
            if (line == ControlLine::Column)
                protocol.addLine({});
            found = true;
        }
        // Conditions are indented by 5 spaces and their messages by 13 spaces.
        protocol.addLine(QString(5, u' ') + cond);
        protocol.addLine(QString(13, u' ') + message(line, index));
    };
    // The bound is re-evaluated on each pass but does not change during the loop, since list
    // writes nothing to the sheet.
    for (int c = kFirstDataCol; c <= lastHeaderColumn(sheet); ++c)
        add(ControlLine::Column, c);
    // Row conditions run over every body row up to the last used row of the row identification
    // sheet, not of the listed sheet.
    const int lastRow = m_model.book().sheet(m_model.rowIdentSheet()).lastRow();
    for (int r = m_model.firstBodyRow(); r <= lastRow; ++r)
        add(ControlLine::Row, r);
    if (!found)
        m_prompter.info(QStringLiteral("Условия контроля в текущем листе не обнаружены"));
    return found;
}
