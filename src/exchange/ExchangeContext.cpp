/*
 * Holds the steps that filling and storing share: reading the storage periods and the
 * aggregation-directory count, choosing the instance sheets, and turning a failure's text into the
 * user's message. BeginExchange reads the table geometry and refuses a table without identified
 * rows. It then calls ChooseSheets, whose answer comes from the sheet count, the preset choice or
 * the prompter. TellRightsOrChangedStructure handles rights failures and changed-structure
 * failures, and reloads the storage periods for the latter.
 */
#include "exchange/ExchangeContext.h"

#include "book/model/Workbook.h"
#include "core/Prompter.h"
#include "core/ServerErrors.h"
#include "core/db/DbConnection.h"
#include "core/db/DbError.h"
#include "core/db/DbStatement.h"
#include "core/db/FbImmediate.h"
#include "table/IdentModel.h"

int AggregationDirectoryCount(DbConnection& fact) {
    DbStatement& q = fact.statement(QStringLiteral("quCountAgr"));
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM SPISAGR"));
    q.open();
    // An empty result gives 0.
    const int n = q.eof() ? 0 : q.value(0).toInt();
    q.close();
    return n;
}

int LoadPeriodsAndAggregationCount(DbConnection& fact, StoragePeriods& lists,
                                   std::optional<FundStructure>* structure) {
    DbStatement& q = fact.statement(QStringLiteral("quPeriodsAndAgr"));
    // Laid out as the structure's rows, so that both come in one statement.
    const QString periods = QStringLiteral(
        "SELECT 'N', N.GODDOLG, N.GODOPER, (SELECT COUNT(*) FROM SPISAGR), CAST(NULL AS "
        "VARCHAR(63)), CAST(NULL AS VARCHAR(63)) FROM RDB$DATABASE LEFT JOIN NAST N ON 1 = 1");
    bool withStructure = structure != nullptr;
    // Reset first, so the structure stays empty whenever it cannot be read.
    if (structure)
        structure->reset();
    if (withStructure) {
        try {
            // UNION ALL needs the same six columns on both sides, so the periods row is tagged 'N'
            // and padded with nulls. The LEFT JOIN from the one-row RDB$DATABASE yields a row even
            // when NAST is empty, with null years.
            q.setSql(periods + QStringLiteral(" UNION ALL ") + FundStructureText(true));
            q.open();
        } catch (const DbError&) {
            // Not allowed the directories' sizes: the fill reads the structure itself.
            q.close();
            // Any DbError here, not only a rights one, falls back to the periods alone.
            withStructure = false;
        }
    }
    if (!withStructure) {
        // One settings row: unprepared the first time through a server.
        using fb::Output;
        q.setSql(periods);
        q.openRow({Output::text(QStringLiteral("KIND"), 1),
                   Output::text(QStringLiteral("GODDOLG"), 1000),
                   Output::text(QStringLiteral("GODOPER"), 1000),
                   Output::number(QStringLiteral("AGR"), QMetaType::LongLong),
                   Output::text(QStringLiteral("A"), 63), Output::text(QStringLiteral("B"), 63)});
    }
    QString dolg, oper;
    int count = 0;
    // Only the first 'N' row is used; in a combined result the rows before it are passed over.
    for (q.first(); !q.eof(); q.next())
        if (q.value(0).toString() == QLatin1String("N")) {
            dolg = q.value(1).toString();
            oper = q.value(2).toString();
            count = q.value(3).toInt();
            break;
        }
    if (withStructure)
        *structure = FundStructureRows(q);
    q.close();
    // Null years read as empty strings and are handed to fromFields as they are.
    lists = StoragePeriods::fromFields(dolg, oper);
    return count;
}

std::optional<QList<int>> BeginExchange(ExchangeContext& ctx, const QString& question,
                                        bool activeOnly, PromptIcon noRowsIcon) {
    IdentModel& model = ctx.model;
    model.readGeometry();
    // If the row-identification sheet's last row lies above the first body row, the table has no
    // identified rows.
    if (model.book().sheet(model.rowIdentSheet()).lastRow() < model.firstBodyRow()) {
        ctx.prompter.message(QStringLiteral("В таблице нет идентифицированных строк"), {},
                             noRowsIcon);
        return std::nullopt;
    }
    return ChooseSheets(ctx, question, activeOnly);
}

std::optional<QList<int>> ChooseSheets(ExchangeContext& ctx, const QString& question,
                                       bool activeOnly) {
    IdentModel& model = ctx.model;
    const int active = model.book().activeSheetIndex();
    QList<int> all;
    // Instance sheets are numbered from 1 to instanceCount.
    for (int s = 1; s <= model.instanceCount(); ++s)
        all << s;
    // With fewer than four sheets, all instances are returned without a question, even when
    // activeOnly is set.
    if (model.sheetCount() < 4)
        return all;
    bool onlyActive = activeOnly;
    if (!activeOnly) {
        // A preset choice answers the question, and true means all sheets.
        if (ctx.choices.allSheets) {
            onlyActive = !*ctx.choices.allSheets;
        } else {
            const Answer a = ctx.prompter.confirmOrCancel(question);
            if (a == Answer::Cancel)
                return std::nullopt;
            // Yes keeps all sheets; No keeps only the active one.
            onlyActive = a == Answer::No;
        }
    }
    if (!onlyActive)
        return all;
    // An identification sheet is never filled or stored: its blank slots would turn
    // into values of the table.
    if (!model.isInstanceSheet(active))
        return QList<int>{};
    // An empty list, unlike nullopt, is not a cancel: the caller goes on with no sheets when the
    // active one is not an instance.
    return QList<int>{active};
}

QString ErrorText(const std::exception& e) {
    // A database error's own message is preferred; other exceptions give what() decoded as UTF-8.
    if (auto* db = dynamic_cast<const DbError*>(&e))
        return db->message();
    return QString::fromUtf8(e.what());
}

bool IsChangedStructureError(const QString& message) {
    // Upper-cased so the match ignores case.
    const QString upper = message.toUpper();
    // Firebird names a value column added or dropped meanwhile "Column unknown".
    return upper.contains(QLatin1String("TABLE UNKNOWN")) ||
           upper.contains(QLatin1String("COLUMN UNKNOWN"));
}

void ReloadStoragePeriodsAfterChange(ExchangeContext& ctx) {
    try {
        LoadStoragePeriods(ctx.dm, ctx.lists);
    } catch (const std::exception&) {
        // Any failure leaves default-constructed lists rather than stale ones.
        ctx.lists = StoragePeriods{};
    }
}

bool TellRightsOrChangedStructure(ExchangeContext& ctx, const QString& message,
                                  const QString& rightsText, const QString& repeatText) {
    // Rights are checked first, so a message that matches both is told as a rights failure.
    if (IsRightsError(message)) {
        ctx.prompter.info(QStringLiteral("Пользователь  ") + ctx.userName + rightsText);
        return true;
    }
    if (IsChangedStructureError(message)) {
        ReloadStoragePeriodsAfterChange(ctx);
        ctx.prompter.info(QStringLiteral("Структура БД изменена другим пользователем\r\n") +
                          repeatText);
        return true;
    }
    return false;
}
