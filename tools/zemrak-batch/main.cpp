// zemrak-batch: filling and storing tables without a window.
#include "AppContext.h"
#include "BatchCommands.h"
#include "BatchOutput.h"
#include "BatchPrompter.h"
#include "CollectController.h"
#include "DbConnection.h"
#include "DbError.h"
#include "DemoTables.h"
#include "ExchangeView.h"
#include "FillController.h"
#include "FirebirdEnvironment.h"
#include "FormulaInputEdits.h"
#include "InputFile.h"
#include "MedstatBatch.h"
#include "OpenWithConfig.h"
#include "OutsideFileSaver.h"
#include "ProcessSignals.h"
#include "Recalculation.h"
#include "StoreController.h"
#include "TableDocument.h"
#include "TableRef.h"
#include "TdmMSSQL.h"
#include "ZemrakConfig.h"
#include "model/Workbook.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace {

int fail(const QString& text) {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    return 1;
}

// The demo collection's tables get identified workbooks (first start only).
int writeDemoTables(const QString& ini) {
    BatchPrompter prompter(true, false);
    SetAppPrompter(&prompter);
    try {
        TdmMSSQL dm(prompter);
        OpenWithConfig(dm, ini);
        DemoTables::write(dm);
        return 0;
    } catch (const std::exception& e) {
        return fail(QString::fromLocal8Bit(e.what()));
    }
}

// An editor's save would erase what the run writes, and the run what the editor shows.
QString InUseRefusal(TdmMSSQL& dm, const TableRef& table) {
    if (dm.inUseCount(table.kodElmt) > 0)
        dm.releaseDeadInstances();
    const int inUse = dm.inUseCount(table.kodElmt);
    if (inUse <= 0)
        return {};
    QString text = QStringLiteral("Таблица %1 \"%2\" открыта в редакторе (занята: %3), "
                                  "поэтому не сохранена.")
                       .arg(table.kodElmt)
                       .arg(table.name)
                       .arg(inUse);
    const QString holders = dm.otherHoldersText(table.kodElmt);
    if (!holders.isEmpty())
        text += QLatin1Char(' ') + holders + QLatin1Char('.');
    return text + QStringLiteral(" Сохранить все равно: --force.");
}

} // namespace

int main(int argc, char** argv) {
    ProcessSignals::prepare(ProcessSignals::Termination::EndAtOnce);
    // Before the client library starts: the shared embedded engine.
    PrepareFirebirdEnvironment();
    int helpExit = 0;
    if (AnswerBatchHelp(argc, argv, &helpExit))
        return helpExit;
    // pdf and html draw pages and need an application with fonts.
    if (IsOutputBatchCommand(argc, argv))
        return RunOutputBatch(argc, argv);
    if (IsMedstatBatchCommand(argc, argv))
        return RunMedstatBatch(argc, argv);
    QCoreApplication app(argc, argv);
    const QString command = app.arguments().value(1);
    const CommandLine parser = ReadBatchCommand(app.arguments());
    const QString ini = BatchIni(parser);
    if (command == QLatin1String("demo-tables"))
        return writeDemoTables(ini);
    const bool collect = command == QLatin1String("collect");
    if (command != QLatin1String("fill") && command != QLatin1String("store") && !collect)
        return BatchFail(QStringLiteral("неизвестная команда \"%1\"").arg(command));
    bool okCode = false;
    const int kod = BatchNumber(parser, QStringLiteral("table"), &okCode);
    if (!okCode)
        return 1;
    // The file's name says its format, as in "Сохранить как"; refused before any work.
    const QString out = parser.value(QStringLiteral("out"));
    const auto outFormat = OutsideFileSaver::formatOfFile(out);
    if (const QString problem = InputFile::argumentProblem(out); !problem.isEmpty())
        return fail(QStringLiteral("Файл %1 не записать: %2").arg(out, problem));
    if (parser.isSet(QStringLiteral("out")) && !outFormat)
        return fail(QStringLiteral("Файл %1 не записать: расширение файла должно быть %2")
                        .arg(out, OutsideFileSaver::excelAvailable()
                                      ? QStringLiteral(".vts, .xlsx или .txt")
                                      : QStringLiteral(".vts или .txt")));
    const bool oneSheet = parser.isSet(QStringLiteral("sheet"));
    bool sheetNumber = false;
    const int sheet = parser.value(QStringLiteral("sheet")).toInt(&sheetNumber);
    if (oneSheet && !sheetNumber)
        return fail(QStringLiteral("Номер листа должен быть числом, а не \"%1\"")
                        .arg(parser.value(QStringLiteral("sheet"))));
    BatchPrompter prompter(!oneSheet, parser.isSet(QStringLiteral("empty-cells")));
    const bool force = parser.isSet(QStringLiteral("force"));
    prompter.setChangedByOther(TableDocument::changedByOtherStart(), force);
    ReplaceReadOnly(force);
    SetAppPrompter(&prompter);
    try {
        TdmMSSQL dm(prompter);
        OpenWithConfig(dm, ini);
        const auto table = TableRef::read(dm, kod);
        if (!table)
            return fail(QStringLiteral("Таблица %1 не найдена").arg(kod));
        if (parser.isSet(QStringLiteral("save")) && !force) {
            const QString refusal = InUseRefusal(dm, *table);
            if (!refusal.isEmpty())
                return fail(refusal);
        }
        Workbook book;
        TableDocument doc(dm, book, prompter);
        doc.open(*table);
        doc.model().readGeometry();
        if (oneSheet) {
            if (!doc.model().isInstanceSheet(sheet))
                return fail(QStringLiteral("Нет листа %1").arg(sheet));
            book.setActiveSheet(sheet);
        }
        ExchangeView view;
        ExchangeContext ctx{doc.model(),         dm, prompter, view, CurrentStoragePeriods(), 0,
                            dm.dbMain.userName()};
        LoadStoragePeriods(dm, ctx.lists);
        ctx.aggrCount = AggregationDirectoryCount(dm.dbMain);
        bool ok = false;
        if (command == QLatin1String("fill") || collect) {
            ok = collect ? CollectController(ctx).sbCalcAgrClick()
                         : FillController(ctx).SBunloadClick();
            if (ok && parser.isSet(QStringLiteral("save")))
                ok = doc.save() == TableDocument::SaveResult::Saved;
            if (ok && outFormat)
                ok = OutsideFileSaver(book, prompter).write(*outFormat, out);
        } else {
            // Nothing tells which cells were edited since the last recalculation: every
            // chosen sheet with formulas over rows or columns is recalculated first.
            StoreController store(ctx);
            FormulaInputEdits formulas(doc.model());
            store.setRecalculation(
                {[&](const QList<int>& s) { return formulas.sheetsWithFormulas(s); },
                 [&](const QList<int>& s) { Recalculation(doc.model(), prompter, false).run(s); }});
            ok = store.SBloadClick();
        }
        return ok && !prompter.errorShown() ? 0 : 1;
    } catch (const std::exception& e) {
        return fail(QString::fromLocal8Bit(e.what()));
    }
}
