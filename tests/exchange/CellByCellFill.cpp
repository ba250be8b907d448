/*
 * Fills every instance sheet from the fund tables one cell at a time. run checks that rows are
 * identified, refreshes the storage periods, reads the identification once and hands it to
 * fillSheet for each sheet in turn. fillSheet resolves each body cell's request and read period
 * inside one database transaction and calls fillCell. fillCell selects the cell's fund row and
 * writes a number, a text or a sum into the book. The first failing sheet stops the loop, and
 * database errors become messages rather than escaping run.
 */
#include "exchange/CellByCellFill.h"

#include "exchange/CellRequest.h"
#include "core/db/DbError.h"
#include "core/db/DbStatement.h"
#include "core/db/DbTransaction.h"
#include "exchange/FundCell.h"
#include "table/IdentModel.h"
#include "core/db/TdmMSSQL.h"
#include "book/model/Workbook.h"

using namespace TableLayout;

bool CellByCellFill::run() {
    IdentModel& model = m_ctx.model;
    Workbook& book = model.book();
    model.readGeometry();
    if (book.sheet(model.rowIdentSheet()).lastRow() < model.firstBodyRow()) {
        m_messages << QStringLiteral("В таблице нет идентифицированных строк");
        return false;
    }
    RefreshStoragePeriods(m_ctx.dm, m_ctx.lists);
    const TableIdentification ident = ReadIdentification(model);
    bool ok = true;
    // Because ok is part of the loop condition, the loop stops at the first failing sheet, and
    // later sheets keep what they held.
    for (int s = 1; ok && s <= model.instanceCount(); ++s)
        ok = fillSheet(s, ident);
    const int active = book.activeSheetIndex();
    // This runs even when a sheet failed: on an active instance sheet, each body cell not of type
    // 1 whose text is blank is set to the number 0.
    if (model.isInstanceSheet(active))
        for (int r = model.firstBodyRow(); r <= book.sheet(active).lastRow(); ++r)
            for (int c = kFirstDataCol; c <= book.sheet(active).lastCol(); ++c)
                if (book.sheet(active).type(r, c) != 1 &&
                    book.sheet(active).text(r, c).trimmed().isEmpty())
                    book.setNumber(active, r, c, 0);
    return ok;
}

bool CellByCellFill::fillSheet(int sheet, const TableIdentification& ident) {
    const std::vector<IdentVector> cols = EffectiveColumns(m_ctx.model, ident, sheet);
    const Sheet& sh = m_ctx.model.book().sheet(sheet);
    try {
        RunInTransaction(m_ctx.dm.dbMain, [&] {
            for (int r = ident.firstBodyRow(); r <= ident.lastRow; ++r)
                for (int c = kFirstDataCol; c <= ident.lastCol; ++c) {
                    const int type = sh.type(r, c);
                    // Special columns, cells of negative type and a type 2 cell holding exactly X
                    // are left as they are.
                    if (ident.colKind(c) != SpecialKind::None || type < 0 ||
                        (type == 2 && sh.text(r, c) == QLatin1String("X")))
                        continue;
                    const IdentVector& colVector = cols[size_t(c - kFirstDataCol)];
                    auto request = CellIdentification(ident.row(r), colVector);
                    // A cell is filled only when both its request and its read period resolve;
                    // otherwise the book keeps what the cell held.
                    if (request && ResolvePeriodForRead(CellPeriod(ident.row(r), colVector),
                                                        m_ctx.lists, *request))
                        fillCell(sheet, r, c, *request);
                }
        });
    } catch (const DbError& e) {
        // A structure change reloads the storage periods so that a repeated fill works with the
        // current lists.
        if (NamesChangedStructure(e.message())) {
            LoadStoragePeriods(m_ctx.dm, m_ctx.lists);
            m_messages << QStringLiteral(
                "Структура БД изменена другим пользователем\r\nПовторите заполнение");
        } else {
            m_messages << QStringLiteral("Ошибка при заполнении\r\n\r\n") + e.message();
        }
        return false;
    }
    return true;
}

void CellByCellFill::fillCell(int sheet, int row, int col, const CellRequest& request) {
    Workbook& book = m_ctx.model.book();
    const FundCell fund(request, m_ctx.aggrCount);
    QStringList columns;
    for (int k : request.valueCols)
        columns << QStringLiteral("D%1").arg(k);
    DbStatement& q = m_ctx.dm.dbMain.statement(QStringLiteral("referenceFill"));
    q.setSql(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                 .arg(columns.join(QLatin1Char(',')), fund.table, fund.where));
    q.setPositionalParams(fund.keyValues);
    q.open();
    QStringList texts;
    // Values are read only when exactly one row matches; none or several leave texts empty.
    if (q.rowCount() == 1)
        for (int i = 0; i < columns.size(); ++i)
            texts << q.value(i).toString();
    q.close();
    if (texts.isEmpty()) {
        const int type = book.sheet(sheet).type(row, col);
        // Only cells of type 1 or 2 are cleared; any other cell keeps its content.
        if (type == 1 || type == 2)
            book.clearCell(sheet, row, col);
        return;
    }
    double value = 0;
    if (!request.range) {
        if (FundNumber(texts[0], value))
            book.setNumber(sheet, row, col, value);
        else
            book.setText(sheet, row, col, texts[0]);
        return;
    }
    // A range sums its columns and skips blank values: 1, blank and 2.5 give 3.5, and all blanks
    // give 0. A single value that FundNumber rejects writes #Не число! instead of the sum.
    double sum = 0;
    for (const QString& text : texts) {
        if (text.trimmed().isEmpty())
            continue;
        if (!FundNumber(text, value)) {
            book.setText(sheet, row, col, QStringLiteral("#Не число!"));
            return;
        }
        sum += value;
    }
    book.setNumber(sheet, row, col, sum);
}
