// zemrak-batch: filling and storing tables without a window.
#include "book/model/Workbook.h"
#include "calc/FormulaInputEdits.h"
#include "calc/Recalculation.h"
#include "core/AppContext.h"
#include "core/ConsolePrompter.h"
#include "core/InputFile.h"
#include "core/ZemrakConfig.h"
#include "core/db/DbConnection.h"
#include "core/db/DbError.h"
#include "core/db/FirebirdEnvironment.h"
#include "core/db/FundJournalSchema.h"
#include "core/db/OpenWithConfig.h"
#include "core/db/TdmMSSQL.h"
#include "core/platform/ProcessSignals.h"
#include "exchange/CollectController.h"
#include "exchange/DemoTables.h"
#include "exchange/FillController.h"
#include "exchange/StoreController.h"
#include "table/ExchangeView.h"
#include "table/OutsideFileSaver.h"
#include "table/TableDocument.h"
#include "table/TableGate.h"
#include "table/TableRef.h"
#include "zemrak-batch/BatchCommands.h"
#include "zemrak-batch/BatchOutput.h"
#include "zemrak-batch/ConsolePasswords.h"
#include "zemrak-batch/JournalBatch.h"
#include "zemrak-batch/MedstatBatch.h"

#include "book/format/BookLocale.h"

#include <QCoreApplication>
#include <QDir>

namespace {

// Program name passed to every ConsolePrompter created in this file.
const QString kTool = QStringLiteral("zemrak-batch");

// The demo collection's tables get identified workbooks (first start only).
int writeDemoTables(const QString& ini) {
    // The exit code is whatever RunConnected returns; the callback itself reports 0 once
    // DemoTables::write returns.
    ConsolePrompter prompter(kTool);
    return RunConnected(prompter, ini, QStringLiteral("запись демонстрационных таблиц"),
                        [](TdmMSSQL& dm) {
                            DemoTables::write(dm);
                            return 0;
                        });
}

} // namespace

int main(int argc, char** argv) {
    ProcessSignals::prepare(ProcessSignals::Termination::EndAtOnce);
    // Before the client library starts: the shared embedded engine.
    PrepareFirebirdEnvironment();
    // pdf and html write the figures as the editor shows them.
    BookLocale::adoptProgramLocale();
    int helpExit = 0;
    // When the arguments ask for help, AnswerBatchHelp sets the exit code, and the program ends
    // with it before any command is read.
    if (AnswerBatchHelp(argc, argv, &helpExit))
        return helpExit;
    // pdf and html draw pages and need an application with fonts.
    if (IsOutputBatchCommand(argc, argv))
        return RunOutputBatch(argc, argv);
    // The output and medstat commands are sent off before the QCoreApplication below is built,
    // because RunMedstatBatch builds its own application and a process holds only one.
    if (IsMedstatBatchCommand(argc, argv))
        return RunMedstatBatch(argc, argv);
    QCoreApplication app(argc, argv);
    const QString command = app.arguments().value(1);
    const CommandLine parser = ReadBatchCommand(app.arguments());
    const QString ini = BatchIni(parser);
    // demo-tables and the journal commands need no --table; everything after them does.
    if (command == QLatin1String("demo-tables"))
        return writeDemoTables(ini);
    if (IsJournalBatchCommand(command))
        return RunJournalBatch(command, parser, ini);
    const bool collect = command == QLatin1String("collect");
    // Only fill, store and collect get past this check; any other name ends with the usage
    // message.
    if (command != QLatin1String("fill") && command != QLatin1String("store") && !collect)
        return BatchUsage(QStringLiteral("неизвестная команда \"%1\"").arg(command));
    bool okCode = false;
    // kod is the table number from --table. A bad value ends the run with kUsageExit.
    const int kod = BatchNumber(parser, QStringLiteral("table"), &okCode);
    if (!okCode)
        return kUsageExit;
    // The file's name says its format, as in "Сохранить как"; refused before any work.
    const QString out = parser.value(QStringLiteral("out"));
    // An empty result skips the file step at the end of a fill or collect; when --out was given,
    // the check below turns it into a usage error.
    const auto outFormat = OutsideFileSaver::formatOfFile(out);
    // A problem with the named file stops the run through BatchFail before the extension is
    // judged.
    if (const QString problem = InputFile::argumentProblem(out); !problem.isEmpty())
        return BatchFail(QStringLiteral("Файл %1 не записать: %2").arg(out, problem));
    if (parser.isSet(QStringLiteral("out")) && !outFormat)
        return BatchUsage(QStringLiteral("Файл %1 не записать: расширение файла должно быть %2")
                              .arg(out, OutsideFileSaver::excelAvailable()
                                            ? QStringLiteral(".vts, .xlsx или .txt")
                                            : QStringLiteral(".vts или .txt")));
    const bool oneSheet = parser.isSet(QStringLiteral("sheet"));
    bool sheetNumber = false;
    const int sheet = parser.value(QStringLiteral("sheet")).toInt(&sheetNumber);
    // "--sheet 2" works on sheet 2 alone and "--sheet two" is a usage error. Without --sheet,
    // every sheet is worked on (allSheets below).
    if (oneSheet && !sheetNumber)
        return BatchUsage(QStringLiteral("Номер листа должен быть числом, а не \"%1\"")
                              .arg(parser.value(QStringLiteral("sheet"))));
    const bool save = parser.isSet(QStringLiteral("save"));
    const bool force = parser.isSet(QStringLiteral("force"));
    // --force stands for both --even-in-use and --overwrite-newer.
    const bool evenInUse = force || parser.isSet(QStringLiteral("even-in-use"));
    const bool overwriteNewer = force || parser.isSet(QStringLiteral("overwrite-newer"));
    ConsolePrompter prompter(kTool);
    ConsolePasswords passwords(parser);
    ReplaceReadOnly(force);
    // The text names the work for RunConnected's messages. The callback returns the exit code.
    return RunConnected(
        prompter, ini, QStringLiteral("работу с таблицей %1").arg(kod),
        [&](TdmMSSQL& dm) {
            TableGate gate(dm, prompter, passwords);
            gate.setNamesTables(true);
            // Every rule is passed before any work: a refused run writes nothing.
            const auto table = gate.findTable(kod);
            // The fact database is opened once the table is known: a wrong number is told
            // without it.
            if (!table || !BatchOpenFacts(dm) || !gate.passTable(*table, TableGate::Action::Open))
                return 1;
            // With --save, the table must also pass the save rule. maySaveOutsideEditor then gets
            // evenInUse and the hint that names the options which would let the save go ahead.
            if (save && (!gate.passTable(*table, TableGate::Action::Save) ||
                         !gate.maySaveOutsideEditor(
                             *table, evenInUse,
                             QStringLiteral("Сохранить все равно: --even-in-use (или --force)."))))
                return 1;
            Workbook book;
            TableDocument doc(dm, book, prompter);
            doc.setGate(&gate);
            // With Refuse, a table stored newer is not saved over; the text names the options that
            // switch this to Overwrite.
            doc.setNewerStored(
                overwriteNewer ? TableDocument::NewerStored::Overwrite
                               : TableDocument::NewerStored::Refuse,
                QStringLiteral("Сохранить поверх: --overwrite-newer (или --force)."));
            doc.open(*table);
            // Geometry is read before the --sheet check, which asks the model whether the number
            // is an instance sheet.
            doc.model().readGeometry();
            if (oneSheet) {
                if (!doc.model().isInstanceSheet(sheet))
                    return BatchFail(TableGate::tableNamed(*table) +
                                     QStringLiteral(": нет листа %1").arg(sheet));
                // The chosen sheet is made active, so the exchange, told below not to take all
                // sheets, works on it alone.
                book.setActiveSheet(sheet);
            }
            ExchangeView view;
            // ctx carries the model, connection, prompter, view, storage periods and user name to
            // whichever controller runs.
            ExchangeContext ctx{doc.model(),         dm, prompter, view, CurrentStoragePeriods(), 0,
                                dm.dbMain.userName()};
            ctx.choices.allSheets = !oneSheet;
            ctx.choices.emptyCells = parser.isSet(QStringLiteral("empty-cells"));
            // Nothing tells which cells were edited since the last recalculation: every
            // chosen sheet with formulas over rows or columns is recalculated first.
            ctx.choices.recalculate = true;
            // A fill reads the funds in the same transaction: their structure comes along.
            ctx.aggrCount = LoadPeriodsAndAggregationCount(
                dm.dbMain, ctx.lists,
                command == QLatin1String("fill") ? &ctx.fundStructure : nullptr);
            bool ok = false;
            // Each later step runs only when the earlier ones succeeded. A failed fill or collect
            // saves nothing and writes no file, and a failed save writes no file.
            if (command == QLatin1String("fill") || collect) {
                ok = collect ? CollectController(ctx).collect() : FillController(ctx).fill();
                if (ok && save)
                    ok = doc.save() == TableDocument::SaveResult::Saved;
                if (ok && outFormat)
                    ok = OutsideFileSaver(book, prompter).write(*outFormat, out);
            } else {
                // The store branch holds a journal command for the table's element for as long as
                // store() runs. It also gives the controller a recalculation hook: the first
                // callback narrows the sheets to those with formulas, and the second recalculates
                // them.
                StoreController store(ctx);
                FundJournalCommand journalled(dm.dbMain, table->kodElmt);
                FormulaInputEdits formulas(doc.model());
                store.setRecalculation(
                    {[&](const QList<int>& s) { return formulas.sheetsWithFormulas(s); },
                     [&](const QList<int>& s) {
                         Recalculation(doc.model(), prompter, false).run(s);
                     }});
                ok = store.store();
            }
            // The exit code is 1 even when every step returned true, if the prompter showed an
            // error along the way.
            return ok && !prompter.errorShown() ? 0 : 1;
        },
        // The fact database is opened once the table is found, above.
        true);
}
