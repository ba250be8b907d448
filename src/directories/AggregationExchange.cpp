// A directory's nodes written to a dBase file and appended from one.
#include "directories/AggregationController.h"

#include "outline/ChangeFlags.h"
#include "core/db/DbError.h"
#include "core/db/DbStatement.h"
#include "core/db/DbTransaction.h"
#include "dbf/DbfTable.h"
#include "core/Prompter.h"
#include "core/db/TdmMSSQL.h"

#include <set>

namespace {

// One node as both directions see it: export fills it from a dataset row, import from a dBase
// record, always in the order code, name, level.
struct NodeRecord {
    double code = 0; // blank and not a number read as 0
    QString name;
    int level = 1;
    QString codeRead; // the code field as the file gives it, for the protocol
};

} // namespace

// The kind of file import accepts, a file whose fields are named KODFOLDER, NAMEFOLDER and NLEVEL,
// together with the captions and messages DirectoryExchange shows at each step.
DirectoryExchange::FileKind AggregationController::NodesFile() {
    return {QStringLiteral("Открыть внешний файл"),
            QStringLiteral("Файл не найден"),
            QStringLiteral("Файл не содержит справочник независимых объектов"),
            [](const QList<DbfField>& fields) {
                return SameFieldNames(fields,
                                      {QStringLiteral("KODFOLDER"), QStringLiteral("NAMEFOLDER"),
                                       QStringLiteral("NLEVEL")});
            },
            QStringLiteral("Протокол импорта независимых объектов"),
            QStringLiteral(" импорт объектов запрещен")};
}

// Reads every row of the engine's dataset into memory first, so a database error is told before
// any save dialog opens. Then writeFile asks for the path and writes the records. False on a read
// error, an empty directory, a cancelled dialog or a failed write.
bool AggregationController::exportNodes() {
    std::vector<NodeRecord> nodes;
    try {
        DbStatement& ds = m_engine.dataset();
        for (ds.first(); !ds.eof(); ds.next())
            nodes.push_back({ds.value(QStringLiteral("KODFOLDER")).toDouble(),
                             ds.value(QStringLiteral("NAMEFOLDER")).toString(),
                             ds.value(QStringLiteral("NLEVEL")).toInt(), QString()});
    } catch (const DbError& e) {
        m_prompter.error(
            WithServerText(QStringLiteral("Ошибка при сохранении. Повторите..."), e.message()));
        return false;
    }
    // An empty directory produces no file at all.
    if (nodes.empty()) {
        m_prompter.info(QStringLiteral("Справочник пуст"));
        return false;
    }
    // The field order here must match the indexes 0, 1 and 2 written below and read back by
    // importNodes.
    return m_exchange.writeFile(QStringLiteral("Сохранить как внешний файл"),
                                {QStringLiteral("KodFolder;N;20;4"),
                                 QStringLiteral("NameFOLDER;C;140;0"),
                                 QStringLiteral("nLevel;N;10;0")},
                                [&](DbfTable& t) {
                                    for (const NodeRecord& n : nodes) {
                                        t.append();
                                        t.setNumber(0, n.code);
                                        t.setText(1, n.name);
                                        t.setNumber(2, n.level);
                                    }
                                });
}

bool AggregationController::importNodes() {
    m_exchange.startImport();
    if (!m_engine.BeginCommand())
        return false;
    std::vector<NodeRecord> records;
    // The whole file is read before any insert, so a refused or unreadable file stores nothing.
    if (!m_exchange.readFile([&](DbfTable& t) {
            // codeRead keeps the file's own text of the code for the protocol, while code holds
            // its numeric value.
            records.push_back({t.number(0), t.text(1), int(t.integer(2)), t.text(0).trimmed()});
        }))
        return false;

    // New nodes follow the last existing position, step apart: with a last position of 40 and a
    // step of 10, three records get 50, 60 and 70. An empty outline starts from 0.
    const int step = m_engine.state().nppStep;
    const auto& positions = m_engine.arrays().positions;
    int npp = positions.empty() ? 0 : positions.back();
    DbConnection& c = m_dm.dbMain;
    DbStatement& insert = c.statement(QStringLiteral("quImportAGR"));
    insert.setSql(
        QStringList{QStringLiteral("INSERT INTO AGR (KODFOLDER, NAMEFOLDER, NPP, NLEVEL, NUMAGR)"),
                    QStringLiteral("VALUES (:KODFOLDER, :NAMEFOLDER, :NPP, :NLEVEL, :NUM_AGR)")});
    const int total = int(records.size());
    m_exchange.progress(0, total);
    bool flagged = false;
    int done = 0;
    try {
        // Every code in the file and the directory's largest code go to FreshCodes, which supplies
        // the replacement codes.
        std::set<double> fileCodes;
        for (const NodeRecord& r : records)
            fileCodes.insert(r.code);
        FreshCodes fresh(maxCode(), std::move(fileCodes));
        for (const NodeRecord& r : records) {
            npp += step;
            // A code below 1 is no code (fund rows hold 0 for "not this directory"): it
            // is replaced like a taken one.
            const std::optional<double> own =
                r.code > 0 ? std::optional<double>(r.code) : std::nullopt;
            // store tries the record's own code, then fresh codes. Each insert runs in its own
            // transaction, so records stored before a later failure stay stored.
            m_exchange.store(r.name, r.codeRead, own, fresh, [&](double code) {
                insert.clearParams();
                insert.setParam(QStringLiteral("KODFOLDER"), code);
                insert.setParam(QStringLiteral("NAMEFOLDER"), r.name);
                insert.setParam(QStringLiteral("NPP"), npp);
                insert.setParam(QStringLiteral("NLEVEL"), r.level);
                insert.setParam(QStringLiteral("NUM_AGR"), m_numAgr);
                RunInTransaction(c, [&] { insert.execute(); });
            });
            // Other users are flagged once, after the first stored record. The flag is set again
            // after the loop.
            if (!flagged) {
                RunInTransaction(
                    c, [&] { m_engine.flags().FlagChangeForOthers(QStringLiteral("spOneUAGR")); });
                flagged = true;
            }
            m_exchange.progress(++done, total);
        }
    } catch (const DbError& e) {
        // On a failure the open transaction is rolled back, progress hidden and the reason told.
        // The outline is then rebuilt from the database, so it shows what was stored up to that
        // point.
        RollbackQuietly(c);
        m_exchange.hideProgress();
        m_prompter.error(m_exchange.failureText(e, userName()));
        m_engine.closeDataset();
        m_engine.BuildOutline();
        return false;
    }
    m_exchange.hideProgress();
    try {
        RunInTransaction(
            c, [&] { m_engine.flags().FlagChangeForOthers(QStringLiteral("spOneUAGR")); });
    } catch (const DbError&) {
        // The nodes are stored; the others find them at their next change check.
    }
    // Rebuilding the outline brings in the new nodes. The first top-level node is selected, then
    // the protocol is shown if any code was replaced.
    m_engine.closeDataset();
    m_engine.BuildOutline();
    if (!m_engine.tree().isEmpty())
        m_engine.selectNode(m_engine.tree().topLevel(0));
    m_exchange.showProtocol();
    return true;
}
