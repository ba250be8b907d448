// A rubric written to a dBase file and a dBase file read in as a new rubric.
#include "directories/IndicatorsExchange.h"
#include "directories/IndicatorsController.h"

#include "outline/ColumnWidth.h"
#include "core/db/DbError.h"
#include "core/db/DbStatement.h"
#include "core/db/DbTransaction.h"
#include "dbf/DbfTable.h"
#include "outline/ElementOperations.h"
#include "outline/ElementRowSet.h"
#include "core/Helpers.h"
#include "core/Prompter.h"
#include "core/db/TdmMSSQL.h"

#include <set>

namespace {

// Used for both directions; on export codeRead stays empty.
struct ImportRecord {
    QString name;
    qint64 code = 0; // stored only when it is a valid code
    QString alt;
    QString eiz;
    QString codeRead; // the code field as the file gives it, for the protocol
};

} // namespace

IndicatorsExchange::IndicatorsExchange(TdmMSSQL& dm, Prompter& prompter, OutlineEngine<int>& engine,
                                       IndicatorsController& indicators)
    : m_dm(dm), m_prompter(prompter), m_engine(engine), m_indicators(indicators),
      m_flow(prompter, QStringLiteral("Наименование показателя"), RubricFile()) {}

// Describes the rubric file: captions and messages, a check that the file has exactly the four
// fields export writes, the protocol caption, and the rights suffix.
DirectoryExchange::FileKind IndicatorsExchange::RubricFile() {
    return {QStringLiteral("Импорт показателей"),
            QStringLiteral("Импортируемый файл не найден"),
            QStringLiteral("Файл не содержит справочник показателей"),
            [](const QList<DbfField>& fields) {
                return SameFieldNames(fields,
                                      {QStringLiteral("NAMEFOLDER"), QStringLiteral("KODELMT"),
                                       QStringLiteral("KODALT"), QStringLiteral("EIZ")});
            },
            QStringLiteral("Протокол импорта показателей"),
            QStringLiteral(" импорт запрещен")};
}

bool IndicatorsExchange::exportRubric() {
    OutlineNode* node = m_engine.tree().current();
    // An empty tree or no current node means there is no rubric to export.
    if (m_engine.tree().isEmpty() || !node) {
        m_prompter.error(QStringLiteral("Справочник разделов пуст"));
        return false;
    }
    std::vector<ImportRecord> rows;
    // All rows are read and the statement closed before the file is written.
    try {
        DbStatement& st = m_dm.dbMain.statement(QStringLiteral("quExportPOK"));
        st.setSql(QStringLiteral("SELECT NAMEFOLDER, KODELMT, KODALT, EIZ FROM POK "
                                 "WHERE KODFOLDER = :KODFOLDER ORDER BY NPP"));
        st.setParam(QStringLiteral("KODFOLDER"), m_engine.keyOf(node));
        st.open();
        for (st.first(); !st.eof(); st.next())
            rows.push_back({st.value(0).toString(), st.value(1).toInt(), st.value(2).toString(),
                            st.value(3).toString(), QString()});
        st.close();
    } catch (const DbError& e) {
        m_prompter.error(
            WithServerText(QStringLiteral("Ошибка при сохранении. Повторите..."), e.message()));
        return false;
    }
    if (rows.empty()) {
        m_prompter.error(QStringLiteral("В выбранном разделе нет показателей"));
        return false;
    }
    // The four field specs use the names the import's field check expects, so an exported file can
    // be imported again.
    return m_flow.writeFile(QStringLiteral("Экспорт показателей"),
                            {QStringLiteral("NameFolder;C;150;0"), QStringLiteral("KodElmt;N;8;0"),
                             QStringLiteral("KodAlt;C;20;0"), QStringLiteral("Eiz;C;12;0")},
                            [&](DbfTable& t) {
                                // The leading record has only the rubric's name and no code, which
                                // an import reads back as the rubric name.
                                t.append();
                                t.setText(0, node->text());
                                for (const ImportRecord& r : rows) {
                                    t.append();
                                    t.setText(0, r.name);
                                    t.setNumber(1, r.code);
                                    t.setText(2, r.alt);
                                    t.setText(3, r.eiz);
                                }
                            });
}

bool IndicatorsExchange::importRubric() {
    // The import flow is started before BeginCommand, so a refused command still begins a new
    // import.
    m_flow.startImport();
    if (!m_engine.BeginCommand())
        return false;
    std::vector<ImportRecord> records;
    // Used when the file does not start with a code-0 naming record.
    QString rubricName = QStringLiteral("Импортированный сборник");
    int fileMax = 0;
    bool firstRecord = true;
    if (!m_flow.readFile([&](DbfTable& t) {
            const ImportRecord r{t.text(0), t.integer(1), t.text(2), t.text(3),
                                 t.text(1).trimmed()};
            // Only a first record with code 0 names the rubric; a later code-0 record is imported
            // as an indicator and gets a fresh code.
            if (firstRecord && r.code == 0) {
                rubricName = r.name;
            } else {
                records.push_back(r);
                // Only valid codes count toward the file's maximum, so an invalid code does not
                // move the generator.
                if (IndicatorsController::isValidCode(r.code))
                    fileMax = qMax(fileMax, int(r.code));
            }
            firstRecord = false;
        }))
        return false;

    const int step = m_engine.state().nppStep;
    const int total = int(records.size());
    int rubric = 0;
    bool insertFailed = false;
    try {
        DbTransaction transaction(m_dm.dbMain);
        DbStatement& lastNpp = m_dm.dbMain.statement(QStringLiteral("quLastNppRUB"));
        lastNpp.setSql(QStringLiteral("SELECT MAX(NPP) FROM RUB"));
        lastNpp.open();
        // Example: step 10 and MAX(NPP) 40 give 50; an empty RUB table gives 10.
        const int npp =
            lastNpp.isEmpty() || lastNpp.value(0).isNull() ? step : lastNpp.value(0).toInt() + step;
        lastNpp.close();
        DbProcedure& rub = m_dm.storedProc(QStringLiteral("spInsertRUB"));
        rub.clearParams();
        rub.setParam(QStringLiteral("NPP"), npp);
        const int width =
            DeclaredColumnWidth(m_dm.dbMain, QStringLiteral("RUB"), QStringLiteral("NAMEFOLDER"));
        // The name is cut to the column's declared width when that width is known (greater than
        // 0).
        rub.setParam(QStringLiteral("NAMEFOLDER"), width > 0 ? rubricName.left(width) : rubricName);
        rub.setParam(QStringLiteral("NLEVEL"), 1);
        rub.execute();
        // The key of the new rubric comes back from the procedure and is used for every indicator
        // and for the final selection.
        rubric = rub.output(QStringLiteral("KOD_FOLDER")).toInt();
        m_flow.progress(0, total);
        std::set<double> fileCodes;
        // The set takes every record's code, including invalid ones, so fresh codes also skip
        // those.
        for (const ImportRecord& r : records)
            fileCodes.insert(double(r.code));
        // Fresh codes start above the directory's maximum as it stood before any record is
        // inserted.
        FreshCodes fresh(m_indicators.maxCode(), std::move(fileCodes));
        // Moving the generator above the file's largest code keeps codes generated during the
        // import away from the file's own codes.
        if (fileMax >= m_indicators.maxCode())
            m_indicators.setGenerator(fileMax + 1);

        DbStatement& insert = m_dm.dbMain.statement(QStringLiteral("quImportPOK"));
        insert.setSql(QStringList{
            QStringLiteral("INSERT INTO POK (NAMEFOLDER,KODFOLDER,NPP,KODALT,EIZ,KODELMT)"),
            QStringLiteral("VALUES (:NAMEFOLDER,:KODFOLDER,:NPP,:KODALT,:EIZ,:KODELMT)")});
        int done = 0;
        for (const ImportRecord& r : records) {
            // Indicators are numbered step, 2·step, 3·step… within the new rubric, independent of
            // any NPP in the file.
            const int rowNpp = (done + 1) * step;
            // An indicator with a blank alternative code gets its stored code as text in KODALT.
            const bool blankAlt = IsBlank(r.alt);
            // Codes outside the valid range are stored under new ones like taken codes.
            const std::optional<double> own = IndicatorsController::isValidCode(r.code)
                                                  ? std::optional<double>(double(r.code))
                                                  : std::nullopt;
            // The flow receives the record's own code when it is valid and the fresh-code source;
            // the lambda inserts with whichever code the flow passes to it.
            m_flow.store(r.name, r.codeRead, own, fresh, [&](double stored) {
                const int code = int(stored);
                insert.clearParams();
                insert.setParam(QStringLiteral("NAMEFOLDER"), r.name);
                insert.setParam(QStringLiteral("KODFOLDER"), rubric);
                insert.setParam(QStringLiteral("NPP"), rowNpp);
                insert.setParam(QStringLiteral("KODALT"), blankAlt ? QString::number(code) : r.alt);
                insert.setParam(QStringLiteral("EIZ"), r.eiz);
                insert.setParam(QStringLiteral("KODELMT"), code);
                insert.execute();
            });
            m_flow.progress(++done, total);
        }
        // Other users are flagged inside the transaction, just before the commit.
        m_engine.flags().FlagChangeForOthers(m_engine.descriptor().spOne);
        transaction.commit();
    } catch (const DbError& e) {
        insertFailed = true;
        // The rubric and all indicators are rolled back together, since they share one
        // transaction.
        RollbackQuietly(m_dm.dbMain);
        m_flow.hideProgress();
        // Nothing of the file is stored: nothing was recoded.
        m_flow.clearProtocol();
        m_prompter.error(m_flow.failureText(e, m_indicators.userName()));
    }
    if (insertFailed)
        return false;
    // The protocol is shown only after a successful commit, so it never lists codes that were not
    // stored.
    m_flow.showProtocol();
    m_flow.hideProgress();
    try {
        // The generator is reset from the new maximum in its own transaction; a failure here is
        // only reported, and the import stands.
        RunInTransaction(m_dm.dbMain,
                         [&] { m_indicators.setGenerator(m_indicators.maxCode() + 3); });
    } catch (const DbError& e) {
        m_prompter.error(
            WithServerText(QStringLiteral("Ошибка при установке генератора кодов"), e.message()));
    }
    // The outline is rebuilt from a closed dataset so the new rubric appears, and then it is
    // selected by its key.
    m_engine.closeDataset();
    m_engine.BuildOutline();
    m_engine.selectKey(rubric);
    return true;
}
