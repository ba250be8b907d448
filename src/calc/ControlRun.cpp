/*
 * Runs the control of one instance sheet. Empty body cells are first filled with zeros. Each
 * column condition and then each row condition is turned into a temporary validation rule over its
 * line, and every data cell of that line is tested against it. testCell writes each failing cell
 * into the protocol, whose header is built once per run and is started only at the first
 * violation. The rule of a line is removed before the next line is set up, and m_violations counts
 * the failures of the current run.
 */
#include "calc/ControlRun.h"

#include "table/IdentModel.h"
#include "core/Prompter.h"
#include "table/TableLayout.h"
#include "book/model/CellAddress.h"
#include "book/model/Workbook.h"

using namespace TableLayout;

ControlRun::ControlRun(ControlConditions& conditions, Prompter& prompter, ProtocolText& protocol)
    : m_conditions(conditions), m_prompter(prompter), m_protocol(protocol) {}

QString ControlRun::pageTitle(int sheet) const {
    const Sheet& s = m_conditions.model().book().sheet(sheet);
    QString title;
    // Only the visible title rows contribute; hidden ones are skipped entirely.
    for (int r = kFirstTitleRow; r <= kLastTitleRow; ++r) {
        if (s.rowHidden(r))
            continue;
        for (int c = kSideCol; c <= 7; ++c)
            title += u' ' + s.text(r, c);
    }
    // A title made only of blanks falls back to the sheet's name.
    return title.trimmed().isEmpty() ? s.name() : title;
}

void ControlRun::fillEmptyCells(int sheet, int lastCol) {
    IdentModel& model = m_conditions.model();
    Workbook& book = model.book();
    const Sheet& s = book.sheet(sheet);
    const int lastRow = s.lastRow();
    // All the zero writes happen inside one beginUpdate/endUpdate pair.
    book.beginUpdate();
    for (int c = kFirstDataCol; c <= lastCol; ++c) {
        // Only data columns are filled; cells of other columns keep their empty or blank state.
        if (!model.isDataColumn(c))
            continue;
        for (int r = model.firstBodyRow(); r <= lastRow; ++r) {
            // Only an empty cell or a text of blanks reads as nothing.
            const int type = s.type(r, c);
            if (type == 0 || (type == 2 && s.text(r, c).trimmed().isEmpty()))
                book.setNumber(sheet, r, c, 0);
        }
    }
    book.endUpdate();
}

void ControlRun::testCell(int sheet, int row, int col) {
    Workbook& book = m_conditions.model().book();
    QString message;
    // A cell that satisfies its rule adds nothing; otherwise message receives the rule's error
    // text for the protocol.
    if (book.satisfiesValidation(sheet, row, col, &message))
        return;
    // The value as shown, also where the sheet hides zeros.
    const Sheet& s = book.sheet(sheet);
    QString shown = s.formattedText(row, col);
    // The raw text is used only when the formatted text comes out empty.
    if (shown.isEmpty())
        shown = s.text(row, col);
    // The post-increment makes the first violation of a run start the protocol, with the header
    // prepared by run.
    if (m_violations++ == 0)
        m_protocol.start(QStringLiteral("Протокол ошибок"), m_header);
    // The address is printed without its absolute markers, so cell $B$5 is shown as B5.
    m_protocol.addLine(QStringLiteral("Ячейка ") + cellName(row, col).remove(u'$') +
                       QStringLiteral(" со значением ") + shown + QStringLiteral(" и условием ") +
                       book.validationCondition(sheet, row, col));
    if (!message.trimmed().isEmpty())
        m_protocol.addLine(QStringLiteral("   ") + message);
}

int ControlRun::run(int sheet, const QString& tableCaption) {
    IdentModel& model = m_conditions.model();
    Workbook& book = model.book();
    // The counter is reset so that testCell starts a fresh protocol at the first violation of this
    // run.
    m_violations = 0;
    const int lastCol = m_conditions.lastHeaderColumn(sheet);
    // Cells are filled up to the further of the header's last column and the sheet's last used
    // column, while the tests below stop at the header's last column.
    fillEmptyCells(sheet, std::max(lastCol, book.sheet(sheet).lastCol()));
    m_header = QStringLiteral("Таблица \"") + tableCaption + QStringLiteral("\"     ") +
               ProtocolDate() + QStringLiteral("\r\nСтраница \"") + pageTitle(sheet) +
               QStringLiteral("\"\r\n\r\n");

    const int first = model.firstBodyRow();
    const int lastRow = book.sheet(sheet).lastRow();
    // With no body rows, the empty cells have already been filled but no rule is set.
    if (lastRow < first) {
        m_prompter.info(QStringLiteral("Ошибки не обнаружены"));
        return 0;
    }
    for (int c = kFirstDataCol; c <= lastCol; ++c) {
        if (!model.isDataColumn(c))
            continue;
        const QString cond = m_conditions.condition(ControlLine::Column, c);
        if (cond.isEmpty())
            continue;
        // A column rule covers the whole body of its column, so its relative references shift row
        // by row.
        const CellRange range(first, c, lastRow, c);
        if (!book.setValidation(sheet, range, cond, m_conditions.message(ControlLine::Column, c)))
            continue; // a condition the control cannot read tests nothing
        for (int r = first; r <= lastRow; ++r)
            testCell(sheet, r, c);
        // Removing the rule before the next column keeps the rules of different lines from
        // overlapping on the same cells.
        book.removeValidation(sheet, range);
    }
    const int firstCol = m_conditions.firstLineColumn();
    for (int r = first; r <= lastRow; ++r) {
        const QString cond = m_conditions.condition(ControlLine::Row, r);
        // A row rule is skipped when the header ends before the first line column, since its range
        // would be reversed.
        if (cond.isEmpty() || lastCol < firstCol)
            continue;
        const CellRange range(r, firstCol, r, lastCol);
        if (!book.setValidation(sheet, range, cond, m_conditions.message(ControlLine::Row, r)))
            continue;
        // The row rule covers the non-data columns inside its range too, but only data columns are
        // tested.
        for (int c = firstCol; c <= lastCol; ++c)
            if (model.isDataColumn(c))
                testCell(sheet, r, c);
        book.removeValidation(sheet, range);
    }
    if (m_violations == 0)
        m_prompter.info(QStringLiteral("Ошибки не обнаружены"));
    return m_violations;
}
