/*
 * Copies two amounts per budget code from a previewed dBase report into the active instance sheet.
 * run checks the preview's columns and looks up the territory code from its first row in the AGR
 * table. It makes sure the active sheet is identified by that territory, offering to write the
 * identification if not. It then indexes preview rows by budget code and walks the table's body
 * rows, building each row's code from its identification slots and filling the matching amounts.
 * Rows whose code is not in the report are left as they are.
 */
#include "import/FinanceImport.h"

#include "core/db/DbStatement.h"
#include "table/IdentModel.h"
#include "core/Prompter.h"
#include "core/db/TdmMSSQL.h"
#include "book/model/Workbook.h"

#include <QHash>

using namespace TableLayout;

namespace FinanceImport {

namespace {

int headingColumn(const Sheet& s, const QString& name) {
    // At least column 1 is scanned, even on an empty sheet. Headings are compared trimmed and
    // ignoring case, and 0 means not found since the scan starts at 1.
    for (int c = 1; c <= std::max(s.lastCol(), 1); ++c)
        if (s.colHeading(c).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return 0;
}

QString cellText(const Sheet& s, int row, int col) {
    const CellValue v = s.value(row, col);
    // Numbers print with no decimals, so 1234.0 becomes "1234" and can match a text code; anything
    // else gives the trimmed text.
    if (v.type == CellValue::Number)
        return QString::number(v.number, 'f', 0);
    return s.text(row, col).trimmed();
}

// A slot text padded with zeros to `width`; a slot holding 0 gives zeros only.
QString padded(const Sheet& rows, int row, Slot slot, int width) {
    // Example: "12" at width 4 gives "0012", and an empty cell or "0" gives "0000". Text longer
    // than the width is kept whole.
    QString t = cellText(rows, row, rowSlotColumn(slot));
    if (t.isEmpty() || t == QLatin1String("0"))
        t.clear();
    return t.rightJustified(width, '0');
}

bool territoryExists(TdmMSSQL& dm, double code) {
    // The statement is looked up by name on the main connection and its SQL is set on each call.
    // It is closed afterwards so the next lookup can open it again.
    DbStatement& q = dm.dbMain.statement(QStringLiteral("quFinTerritory"));
    q.setSql(QStringList{QStringLiteral("SELECT NUMAGR, NAMEFOLDER FROM AGR"),
                         QStringLiteral("WHERE KodFOLDER = :KODFOLDER AND NumAgr = :NUMAGR")});
    q.setParam(QStringLiteral("KODFOLDER"), code);
    q.setParam(QStringLiteral("NUMAGR"), 1);
    q.open();
    const bool found = !q.isEmpty();
    q.close();
    return found;
}

} // namespace

bool run(TdmMSSQL& dm, IdentModel& table, const Workbook& preview, Kind kind, Prompter& prompter) {
    const Sheet& p = preview.sheet(1);
    const int kbk = headingColumn(p, QStringLiteral("KBK"));
    const int org = headingColumn(p, QStringLiteral("ORG"));
    const int p1 = headingColumn(p, QStringLiteral("P1"));
    const int p2 = headingColumn(p, QStringLiteral("P2"));
    // All four headings must be present; otherwise the file is not taken for a report and nothing
    // changes.
    if (!kbk || !org || !p1 || !p2) {
        prompter.info(QStringLiteral("DBF-файл не содержит отчет по доходам/расходам"));
        return false;
    }
    bool isNumber = false;
    // The territory comes only from the ORG cell of preview row 1.
    const double territory = cellText(p, 1, org).toDouble(&isNumber);
    if (!isNumber || !territoryExists(dm, territory)) {
        prompter.info(QStringLiteral("Код территории из входного файла не найден в справочнике "
                                     "территорий"));
        return false;
    }
    Workbook& book = table.book();
    table.readGeometry();
    const int sheet = book.activeSheetIndex();
    const Sheet& s = book.sheet(sheet);
    // All three conditions must hold. Otherwise, with the user's consent, the same three values
    // are written, plus level 1 for expenses; these writes come before beginUpdate.
    const bool identified = table.titleKind(sheet).trimmed() == QStringLiteral("Объект") &&
                            s.number(int(TitleRow::Object), kTitleValueCol) == territory &&
                            table.titleCode(sheet, TitleRow::Object, kTitleExtraCol) == 1;
    if (!identified) {
        if (!prompter.confirm(QStringLiteral("       Текущий лист не идентифицирован\r\n     кодом "
                                             "территории из входного файла.\r\nПроизвести "
                                             "нужную идентификацию сейчас ?")))
            return false;
        book.setText(sheet, int(TitleRow::Kind), kTitleValueCol, QStringLiteral("Объект"));
        book.setNumber(sheet, int(TitleRow::Object), kTitleValueCol, territory);
        book.setNumber(sheet, int(TitleRow::Object), kTitleExtraCol, 1);
        if (kind == Kind::Expenses)
            book.setNumber(sheet, int(TitleRow::Level), kTitleValueCol, 1);
    }

    // The first preview row of each budget code.
    const int maxLength = kind == Kind::Income ? 8 : 19;
    QHash<QString, int> byCode;
    // Scanning from the last row up lets earlier rows overwrite later ones, so the first row of a
    // repeated code wins. Codes longer than maxLength are left out; for expenses, 19 is the width
    // of a built code (4+3+3+3+6).
    for (int r = p.lastRow(); r >= 1; --r) {
        const QString code = cellText(p, r, kbk);
        if (!code.isEmpty() && code.size() <= maxLength)
            byCode.insert(code, r);
    }
    const Sheet& rows = book.sheet(table.rowIdentSheet());
    const int target = kind == Kind::Income ? 5 : 9;
    book.beginUpdate();
    for (int row = table.firstBodyRow(); row <= rows.lastRow(); ++row) {
        QString code;
        if (kind == Kind::Income) {
            // The shown indicator may be a number or text. Text that does not parse reads as 0,
            // and 0 skips the row.
            const double shown =
                rows.value(row, rowSlotColumn(Slot::IndicatorShown)).type == CellValue::Number
                    ? rows.number(row, rowSlotColumn(Slot::IndicatorShown))
                    : rows.text(row, rowSlotColumn(Slot::IndicatorShown)).trimmed().toDouble();
            if (shown == 0)
                continue;
            code = QString::number(shown, 'f', 0);
        } else {
            // Rows without a Cut1 code are skipped.
            if (table.rowCode(row, Slot::Cut1) == 0)
                continue;
            // Example: Cut1 "1", Cut2 "20", Cut3 blank, Cut4 "5" and indicator "123" give
            // "0001"+"020"+"000"+"005"+"000123" = "0001020000005000123".
            code = padded(rows, row, Slot::Cut1, 4) + padded(rows, row, Slot::Cut2, 3) +
                   padded(rows, row, Slot::Cut3, 3) + padded(rows, row, Slot::Cut4, 3) +
                   padded(rows, row, Slot::IndicatorShown, 6);
        }
        const auto it = byCode.constFind(code);
        if (it == byCode.constEnd())
            continue;
        // P1 goes to column target and P2 to the next column: 5 and 6 for income, 9 and 10 for
        // expenses. A non-number in the report clears the cell, so an old amount is not left
        // behind.
        for (const auto& [from, to] : {std::pair{p1, target}, std::pair{p2, target + 1}}) {
            const CellValue v = p.value(*it, from);
            if (v.type == CellValue::Number)
                book.setNumber(sheet, row, to, v.number);
            else
                book.clearCell(sheet, row, to);
        }
    }
    book.endUpdate();
    // Returns true even when no row matched.
    return true;
}

} // namespace FinanceImport
