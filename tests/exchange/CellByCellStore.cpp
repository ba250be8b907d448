/*
 * Stores the values of every instance sheet into the fund tables one cell at a time. run checks
 * for identified rows, refreshes the storage periods, reads the identification and calls
 * storeSheet for each sheet, stopping at the first failure. storeSheet walks the visible body
 * cells inside one transaction, resolves each cell's request and store period, and passes the
 * value to storeCell. storeCell counts the cell's fund rows, then updates or inserts. The position
 * and request of the last cell handed to storeCell are kept, so failure can turn a database error
 * into a message naming the sheet, row and column heading.
 */
#include "exchange/CellByCellStore.h"

#include "exchange/CellRequest.h"
#include "exchange/CellValues.h"
#include "core/db/DbError.h"
#include "core/db/DbStatement.h"
#include "core/db/DbTransaction.h"
#include "exchange/FundCell.h"
#include "table/IdentModel.h"
#include "core/db/TdmMSSQL.h"
#include "book/model/CellAddress.h"
#include "book/model/Workbook.h"

using namespace TableLayout;

bool CellByCellStore::run() {
    IdentModel& model = m_ctx.model;
    model.readGeometry();
    if (model.book().sheet(model.rowIdentSheet()).lastRow() < model.firstBodyRow()) {
        m_messages << QStringLiteral("В таблице нет идентифицированных строк");
        return false;
    }
    RefreshStoragePeriods(m_ctx.dm, m_ctx.lists);
    const TableIdentification ident = ReadIdentification(model, true);
    for (int s = 1; s <= model.instanceCount(); ++s)
        if (!storeSheet(s, ident))
            return false;
    return true;
}

bool CellByCellStore::storeSheet(int sheet, const TableIdentification& ident) {
    const Sheet& sh = m_ctx.model.book().sheet(sheet);
    const std::vector<IdentVector> cols = EffectiveColumns(m_ctx.model, ident, sheet);
    // row, col and current record the last cell sent to storeCell, so the catch can name the cell
    // whose statement threw; they stay 0 and default if the error comes before any cell.
    int row = 0;
    int col = 0;
    CellRequest current;
    try {
        RunInTransaction(m_ctx.dm.dbMain, [&] {
            for (int r = ident.firstBodyRow(); r <= ident.lastRow; ++r)
                for (int c = kFirstDataCol; c <= ident.lastCol; ++c) {
                    // Hidden rows and columns are skipped here, while filling does not look at
                    // visibility.
                    if (sh.rowHidden(r) || sh.colHidden(c) || ident.colKind(c) != SpecialKind::None)
                        continue;
                    const QString value = CellValues::storeText(sh, r, c);
                    // An empty text and 0 both count as blank and are stored only when
                    // m_storeEmpty is set; X is skipped in every case.
                    const bool blank = value.isEmpty() || value == QLatin1String("0");
                    if ((blank && !m_storeEmpty) || value == QLatin1String("X"))
                        continue;
                    const IdentVector& colVector = cols[size_t(c - kFirstDataCol)];
                    auto request = CellIdentification(ident.row(r), colVector);
                    if (!request || !ResolvePeriodForStore(CellPeriod(ident.row(r), colVector),
                                                           m_ctx.lists, *request))
                        continue;
                    // These are recorded before storeCell, so an exception it throws is reported
                    // against this cell.
                    row = r;
                    col = c;
                    current = *request;
                    storeCell(*request, value);
                }
        });
    } catch (const DbError& e) {
        m_messages << failure(sheet, row, col, current, e.message());
        return false;
    }
    return true;
}

void CellByCellStore::storeCell(const CellRequest& request, const QString& value) {
    const FundCell fund(request, m_ctx.aggrCount);
    const QString column = QStringLiteral("D%1").arg(request.valueCols.value(0));
    DbStatement& q = m_ctx.dm.dbMain.statement(QStringLiteral("referenceStore"));
    // The same named statement is reused for the count and then for the write, each time with its
    // own SQL and parameters.
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(fund.table, fund.where));
    q.setPositionalParams(fund.keyValues);
    q.open();
    const int rows = q.value(0).toInt();
    q.close();
    std::vector<QVariant> params;
    if (rows == 1) {
        // The one row takes the value; two or more rows are no row to update, and the
        // cell adds a row of its own as it does to a key not there yet.
        q.setSql(QStringLiteral("UPDATE %1 SET %2=? WHERE %3").arg(fund.table, column, fund.where));
        // The value goes first because the SET placeholder comes before the key placeholders of
        // the WHERE clause.
        params.emplace_back(value);
        params.insert(params.end(), fund.keyValues.begin(), fund.keyValues.end());
    } else {
        // There is one ? per key column plus one for the value: keys KODFOLDER,KODPOK and column
        // D3 give (KODFOLDER,KODPOK,D3) VALUES (?,?,?).
        q.setSql(QStringLiteral("INSERT INTO %1 (%2,%3) VALUES (%4?)")
                     .arg(fund.table, fund.keyColumns.join(QLatin1Char(',')), column,
                          QStringLiteral("?,").repeated(fund.keyColumns.size())));
        // The keys come first and then the value, matching the order of the column list.
        params = fund.keyValues;
        params.emplace_back(value);
    }
    q.setPositionalParams(std::move(params));
    q.execute();
}

QString CellByCellStore::failure(int sheet, int row, int col, const CellRequest& request,
                                 const QString& serverText) {
    // A structure change reloads the storage periods, and the message then carries no cell
    // position.
    if (NamesChangedStructure(serverText)) {
        LoadStoragePeriods(m_ctx.dm, m_ctx.lists);
        return QStringLiteral("Структура БД изменена другим пользователем\r\nПовторите загрузку");
    }
    QString heading = m_ctx.model.book().sheet(sheet).text(m_ctx.model.lastHeaderRow(), col);
    // The heading is the column's text in the last header row, or the column's name when that text
    // is blank.
    heading = heading.trimmed().isEmpty() ? columnName(col) : heading.trimmed();
    const QString where =
        QStringLiteral("Лист %1, строка %2, столбец %3: ").arg(sheet).arg(row).arg(heading);
    // Server texts containing INTEGOBJ or INTEGPOK become messages about a missing object or
    // indicator code; any other text is appended unchanged after the location.
    if (serverText.contains(QLatin1String("INTEGOBJ")))
        return where + QStringLiteral("объект с кодом %1 отсутствует в справочнике")
                           .arg(request.object.code);
    if (serverText.contains(QLatin1String("INTEGPOK")))
        return where + QStringLiteral("показатель с кодом %1 отсутствует в справочнике")
                           .arg(request.kodpok);
    return where + QStringLiteral("ошибка при загрузке данных в БД.\r\n") + serverText;
}
