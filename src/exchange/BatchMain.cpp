// zemrak-batch: filling and storing tables without a window.
#include "BatchOutput.h"
#include "BatchPrompter.h"
#include "CollectController.h"
#include "DbConnection.h"
#include "DbError.h"
#include "DemoTables.h"
#include "ExchangeView.h"
#include "FillController.h"
#include "FirebirdEnvironment.h"
#include "MedstatBatch.h"
#include "OpenWithConfig.h"
#include "OutsideFileSaver.h"
#include "StoreController.h"
#include "TableDocument.h"
#include "TableRef.h"
#include "TdmMSSQL.h"
#include "ZemrakConfig.h"
#include "model/Workbook.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {

// Writes the text to standard error in the local 8-bit encoding and returns exit code 1, so
// callers can simply return its result.
int fail(const QString& text) {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    return 1;
}

// The demo collection's tables get identified workbooks (first start only).
int writeDemoTables(const QString& ini) {
    // All-sheets questions are answered Yes and empty cells No; the prompter is registered before
    // the data module is built on it.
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

} // namespace

int main(int argc, char** argv) {
    // Before the client library starts: the shared embedded engine.
    PrepareFirebirdEnvironment();
    // pdf and html draw pages and need an application with fonts.
    if (IsOutputBatchCommand(argc, argv))
        return RunOutputBatch(argc, argv);
    // Both special command families are recognised from the raw arguments and return their own
    // exit codes before any QCoreApplication exists.
    if (IsMedstatBatchCommand(argc, argv))
        return RunMedstatBatch(argc, argv);
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Заполнение и загрузка таблиц"));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("fill | store | collect"));
    parser.addOption({QStringLiteral("ini"), QStringLiteral("Zemrak.INI"), QStringLiteral("file")});
    parser.addOption({QStringLiteral("table"), QStringLiteral("KODELMT"), QStringLiteral("code")});
    parser.addOption(
        {QStringLiteral("sheet"), QStringLiteral("sheet number"), QStringLiteral("n")});
    parser.addOption({QStringLiteral("save"), QStringLiteral("write the workbook back")});
    parser.addOption({QStringLiteral("out"), QStringLiteral("write the workbook to a file"),
                      QStringLiteral("file")});
    parser.addOption({QStringLiteral("empty-cells"), QStringLiteral("store empty cells")});
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    const QString command = args.value(0);
    // Without --ini, Zemrak.INI is looked up beside the executable, not in the working directory.
    const QString ini =
        parser.isSet(QStringLiteral("ini"))
            ? parser.value(QStringLiteral("ini"))
            : QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Zemrak.INI"));
    // demo-tables needs no --table, so it is handled before the command and table checks.
    if (command == QLatin1String("demo-tables"))
        return writeDemoTables(ini);
    const bool collect = command == QLatin1String("collect");
    if (command != QLatin1String("fill") && command != QLatin1String("store") && !collect)
        return fail(QStringLiteral(
            "usage: zemrak-batch fill|store|collect|demo-tables --table KODELMT ..."));
    bool okCode = false;
    // A missing --table gives an empty string, which fails toInt and ends the run.
    const int kod = parser.value(QStringLiteral("table")).toInt(&okCode);
    if (!okCode)
        return fail(QStringLiteral("--table KODELMT is required"));
    // Without --sheet the sheet value is 0 and unused; with it, a non-number fails. The prompter
    // answers the all-sheets questions Yes exactly when no single sheet was chosen.
    const bool oneSheet = parser.isSet(QStringLiteral("sheet"));
    bool sheetNumber = false;
    const int sheet = parser.value(QStringLiteral("sheet")).toInt(&sheetNumber);
    if (oneSheet && !sheetNumber)
        return fail(QStringLiteral("Номер листа должен быть числом, а не \"%1\"")
                        .arg(parser.value(QStringLiteral("sheet"))));
    BatchPrompter prompter(!oneSheet, parser.isSet(QStringLiteral("empty-cells")));
    SetAppPrompter(&prompter);
    try {
        TdmMSSQL dm(prompter);
        OpenWithConfig(dm, ini);
        const auto table = TableRef::read(dm, kod);
        if (!table)
            return fail(QStringLiteral("Таблица %1 не найдена").arg(kod));
        Workbook book;
        TableDocument doc(dm, book, prompter);
        doc.open(*table);
        doc.model().readGeometry();
        if (oneSheet) {
            // The chosen sheet must be an instance sheet of the opened model before it is made
            // active.
            if (!doc.model().isInstanceSheet(sheet))
                return fail(QStringLiteral("Нет листа %1").arg(sheet));
            book.setActiveSheet(sheet);
        }
        ExchangeView view;
        // lists and aggrCount start empty and 0 here and are filled on the next two lines.
        ExchangeContext ctx{doc.model(),         dm, prompter, view, CurrentStoragePeriods(), 0,
                            dm.dbMain.userName()};
        LoadStoragePeriods(dm, ctx.lists);
        ctx.aggrCount = AggregationDirectoryCount(dm.dbMain);
        bool ok = false;
        if (command == QLatin1String("fill") || collect) {
            // collect and fill each run their own controller; --save and --out are honoured only
            // for these two, never for store.
            ok = collect ? CollectController(ctx).sbCalcAgrClick()
                         : FillController(ctx).SBunloadClick();
            if (ok && parser.isSet(QStringLiteral("save")))
                ok = doc.save() == TableDocument::SaveResult::Saved;
            if (ok && parser.isSet(QStringLiteral("out"))) {
                const QString out = parser.value(QStringLiteral("out"));
                const QString ext = QFileInfo(out).suffix().toLower();
                // The extension is compared case-insensitively: ".txt" or ".TXT" gives the text
                // format, any other extension or none the native one.
                const auto format = ext == QLatin1String("txt") ? OutsideFileSaver::Format::Text
                                                                : OutsideFileSaver::Format::Native;
                ok = OutsideFileSaver(book, prompter).write(format, out);
            }
        } else {
            ok = StoreController(ctx).SBloadClick();
        }
        // Even a successful operation exits 1 when the prompter recorded a warning or error box,
        // or a cancelled overwrite.
        return ok && !prompter.errorShown() ? 0 : 1;
    } catch (const std::exception& e) {
        return fail(QString::fromLocal8Bit(e.what()));
    }
}
