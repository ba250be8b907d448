/*
 * Turns a table into a PDF file or a collection into a folder of HTML pages. RunOutputBatch starts
 * its own Qt GUI application, reads --out, the table or collection number and --sheet, then hands
 * the work to RunConnected. Inside, a TableGate built on the run's ConsolePasswords finds the
 * table or collection and passes its password before writePdf or writeHtml opens anything. A wrong
 * command line gives kUsageExit, a refused or failed step gives 1, and a finished page set gives
 * 0.
 */
#include "zemrak-batch/BatchOutput.h"
#include "core/AppContext.h"

#include "book/view/PdfExport.h"
#include "core/ConsolePrompter.h"
#include "core/ZemrakConfig.h"
#include "core/db/DbConnection.h"
#include "core/db/DbError.h"
#include "core/db/DbStatement.h"
#include "core/db/OpenWithConfig.h"
#include "core/db/TdmMSSQL.h"
#include "core/platform/Console.h"
#include "output/HtmlExport.h"
#include "output/HtmlPageSet.h"
#include "output/HtmlTableExport.h"
#include "output/PageSetupController.h"
#include "table/IdentModel.h"
#include "table/TableDocument.h"
#include "table/TableGate.h"
#include "table/TableRef.h"
#include "zemrak-batch/BatchCommands.h"
#include "zemrak-batch/ConsolePasswords.h"

#include "book/model/Workbook.h"

#include <QDir>
#include <QGuiApplication>

#include <cstring>

namespace {

// Opens the table named by kod, checks the sheet against the model after reading its geometry,
// makes that sheet the active one and prints it to `out`; the count of pages written goes to
// standard output as a single line, e.g. "3".
int writePdf(TdmMSSQL& dm, ConsolePrompter& prompter, TableGate& gate, int kod, int sheet,
             const QString& out) {
    const auto table = gate.findTable(kod);
    if (!table || !gate.passTable(*table, TableGate::Action::Open))
        return 1;
    Workbook book;
    TableDocument doc(dm, book, prompter);
    doc.open(*table);
    // The sheet check and the page setup below both use the model's geometry, so it is read before
    // either of them.
    doc.model().readGeometry();
    if (!doc.model().isInstanceSheet(sheet))
        return BatchFail(TableGate::tableNamed(*table) +
                         QStringLiteral(": нет листа %1").arg(sheet));
    book.setActiveSheet(sheet);
    // On paper as in the preview: the title lines, not the accompanying text.
    PageSetupController setup(book, doc.model(), prompter);
    if (!setup.prepareTitlesOnPaper())
        return 1;
    QString error;
    const int pages = PdfExport::write(book.sheet(sheet), out, &error);
    // A count of zero is the failure case; `error` then holds the reason, which is passed on.
    if (pages == 0)
        return BatchFail(error);
    Console::write(Console::Stream::Output, QString::number(pages) + QLatin1Char('\n'));
    return 0;
}

// Gathers every page in one set before writing anything: INDEX.HTM from the collection index,
// which also fills `tables` with the codes of its tables, then each table's own pages, named after
// its code.
int writeHtml(TdmMSSQL& dm, ConsolePrompter& prompter, TableGate& gate, int kodFolder,
              const QString& out) {
    const auto collection = gate.findCollection(kodFolder);
    if (!collection || !gate.passCollection(*collection))
        return 1;
    QList<int> tables;
    HtmlPageSet set;
    set.add(QStringLiteral("INDEX.HTM"),
            HtmlExport::collectionIndex(dm, kodFolder, collection->name, &tables));
    // Every table's password is passed before a page is written.
    QList<TableRef> refs;
    // Stopping at the first refused or unknown table means no document is opened and no directory
    // is made for a run that cannot finish.
    for (int kod : tables) {
        const auto table = gate.findTable(kod);
        if (!table || !gate.passTable(*table, TableGate::Action::Open))
            return 1;
        refs << *table;
    }
    for (const TableRef& table : refs) {
        const int kod = table.kodElmt;
        Workbook book;
        TableDocument doc(dm, book, prompter);
        doc.open(table);
        const HtmlTableExport pages(doc.model(), kod, table.name);
        const HtmlPageSet tablePages = pages.pages(HtmlTableExport::pageName(kod));
        // The pages of each table join the collection's set under their own names.
        for (const auto& [name, html] : tablePages.files())
            set.add(name, html);
    }
    // mkpath makes `out` along with any missing parents; its result is not checked here, so only
    // set.write's error ends the run.
    QDir().mkpath(out);
    QString error;
    if (!set.write(out, &error))
        return BatchFail(error);
    return 0;
}

} // namespace

// Only argv[1] is compared, by exact lowercase name; argc > 1 guards the read.
bool IsOutputBatchCommand(int argc, char** argv) {
    return argc > 1 && (std::strcmp(argv[1], "pdf") == 0 || std::strcmp(argv[1], "html") == 0);
}

// When no platform and no display are named, Qt is set to offscreen before the application exists;
// a set QT_QPA_PLATFORM, DISPLAY or WAYLAND_DISPLAY leaves the choice alone.
int RunOutputBatch(int argc, char** argv) {
    // Pages need fonts, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString command = app.arguments().value(1);
    const CommandLine parser = ReadBatchCommand(app.arguments());
    const QString ini = BatchIni(parser);
    const QString out = parser.value(QStringLiteral("out"));
    // --out is required by both commands; the message takes the option's value name from its
    // declaration.
    if (out.isEmpty())
        return BatchUsage(QStringLiteral("не указан параметр --out %1")
                              .arg(parser.option(QStringLiteral("out"))->valueName));
    bool okCode = false;
    // pdf reads --table and html reads --collection; BatchNumber has already said what was wrong,
    // so only the exit code is returned.
    const int kod = BatchNumber(parser,
                                command == QLatin1String("pdf") ? QStringLiteral("table")
                                                                : QStringLiteral("collection"),
                                &okCode);
    if (!okCode)
        return kUsageExit;
    // The sheet defaults to 1 and is parsed for both commands, though only pdf uses it.
    int sheet = 1;
    if (parser.isSet(QStringLiteral("sheet"))) {
        sheet = parser.value(QStringLiteral("sheet")).toInt(&okCode);
        if (!okCode)
            return BatchUsage(QStringLiteral("Номер листа должен быть числом, а не \"%1\"")
                                  .arg(parser.value(QStringLiteral("sheet"))));
    }
    ConsolePrompter prompter(QStringLiteral("zemrak-batch"));
    // Password files and environment variables are read once here, before any connection is made.
    ConsolePasswords passwords(parser);
    return RunConnected(
        prompter, ini,
        command == QLatin1String("pdf") ? QStringLiteral("печать таблицы %1").arg(kod)
                                        : QStringLiteral("выгрузку сборника %1").arg(kod),
        [&](TdmMSSQL& dm) {
            TableGate gate(dm, prompter, passwords);
            gate.setNamesTables(true);
            const int rc = command == QLatin1String("pdf")
                               ? writePdf(dm, prompter, gate, kod, sheet, out)
                               : writeHtml(dm, prompter, gate, kod, out);
            // A zero from the writer still becomes 1 when the prompter showed an error during the
            // work, so a problem reported along the way is not hidden behind a success code.
            return rc == 0 && prompter.errorShown() ? 1 : rc;
        },
        // A table is printed or exported from its own database.
        true);
}
