// zemrak-dbf: a dBase file shown as text, and the indicators directory's export and
// import of a rubric against the databases of Zemrak.INI.
#include "core/AppContext.h"
#include "core/CommandLine.h"
#include "core/platform/Console.h"
#include "core/ConsolePrompter.h"
#include "core/db/DbError.h"
#include "core/db/DbTransaction.h"
#include "dbf/DbfError.h"
#include "dbf/DbfTable.h"
#include "outline/ElementOperations.h"
#include "outline/ElementRowSet.h"
#include "core/db/FirebirdEnvironment.h"
#include "directories/IndicatorsController.h"
#include "core/InputFile.h"
#include "core/db/OpenWithConfig.h"
#include "core/platform/ProcessSignals.h"
#include "core/Prompter.h"
#include "table/TableGate.h"
#include "core/db/TdmMSSQL.h"
#include "core/ZemrakConfig.h"

#include <QCoreApplication>
#include <QDir>

namespace {

const QString kTool = QStringLiteral("zemrak-dbf");

// The output shows the record counts, then one name;type;length;decimals line per field, then each
// record with its values joined by " | ". raw picks DbfText::Raw over Translated.
int show(const QString& path, bool raw) {
    // Written a piece at a time: a large file is not held as text whole.
    constexpr qsizetype kPiece = 1 << 16;
    QString text;
    try {
        DbfTable t = DbfTable::open(path, raw ? DbfText::Raw : DbfText::Translated);
        text = QStringLiteral("Записей: %1 (удалено %2)\n")
                   .arg(t.recordCount())
                   .arg(t.physicalCount() - t.recordCount());
        for (int i = 0; i < t.fieldCount(); ++i) {
            const DbfField& f = t.field(i);
            text += f.name + QLatin1Char(';') + QChar::fromLatin1(f.type) + QLatin1Char(';') +
                    QString::number(f.length) + QLatin1Char(';') + QString::number(f.decimals) +
                    QLatin1Char('\n');
        }
        for (t.first(); !t.eof(); t.next()) {
            QStringList values;
            for (int i = 0; i < t.fieldCount(); ++i)
                values << (t.field(i).isNumeric() ? QString::fromLatin1(t.raw(i).trimmed())
                                                  : t.value(i).toString());
            text += values.join(QStringLiteral(" | ")) + QLatin1Char('\n');
            // The text is flushed once it passes 65536 characters, so memory holds about one piece
            // plus one record however large the file is.
            if (text.size() > kPiece) {
                Console::write(Console::Stream::Output, text);
                text.clear();
            }
        }
        Console::write(Console::Stream::Output, text);
        return 0;
    } catch (const DbfError& e) {
        // On a read error the text gathered so far is still written before the message, so the
        // records read up to the fault are kept. The result is 1.
        Console::write(Console::Stream::Output, text);
        ConsolePrompter::printLine(kTool, e.message());
        return 1;
    }
}

// The databases are opened from the ini file, and the rubric outline and the indicators controller
// are built over them before the export or import runs. rubric is read only for export. force both
// sets setAgree and is passed to ReplaceReadOnly.
int exchange(const QString& command, const QString& ini, const QString& file, int rubric,
             bool force) {
    // The file of the command line answers the file dialogs; --force the overwrite question.
    ConsolePrompter prompter(kTool);
    // The file is made absolute against the current folder, so the prompter answers file dialogs
    // with a full path.
    prompter.setFile(QDir::current().absoluteFilePath(file));
    prompter.setAgree(force);
    // The prompter is installed for the whole run. It is reset to nullptr before every return,
    // after an exception too, because the catch falls through to the reset.
    SetAppPrompter(&prompter);
    ReplaceReadOnly(force);
    // rc stays 1 unless the command completes, so an exception always means failure.
    int rc = 1;
    try {
        TdmMSSQL dm(prompter);
        OpenWithConfig(dm, ini);
        // mainUser from the same INI feeds the indicators descriptor.
        const QString mainUser = ZemrakConfig(ini).read().mainUser;
        dm.registerInstance();
        OutlineState state;
        state.currentCatalogue = OutlineState::Catalogue::Rubrics;
        OutlineTree tree;
        // The engine works on the rubric catalogue set in state. BuildOutline has to run before
        // selectKey or keyOf can find anything.
        OutlineEngine<int> engine(dm, OutlineDescriptor::Rubrics(), tree, prompter, state);
        ElementRowSet rows(dm.query(QStringLiteral("quPOK")));
        ElementOperations elements(dm, IndicatorsController::Descriptor(mainUser), rows, prompter,
                                   state);
        IndicatorsController controller(dm, prompter, engine, elements);
        // Protocol text arrives with CRLF line ends, which are turned into LF for the console.
        controller.setProtocolShower([](const QString& caption, const QString& text) {
            Console::write(Console::Stream::Output,
                           caption + QLatin1Char('\n') +
                               QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        });
        engine.BuildOutline();
        bool ok = false;
        if (command == QLatin1String("export-rubric")) {
            // selectKey returns false when no rubric has this key. The error goes through the
            // prompter and ok stays false.
            if (!engine.selectKey(rubric))
                prompter.error(QStringLiteral("Раздел %1 не найден").arg(rubric));
            else
                ok = controller.exportRubric();
        } else {
            ok = controller.importRubric();
            // After an import the key and text of the tree's current node are printed, but only
            // when there is one.
            if (ok && tree.current())
                Console::write(Console::Stream::Output,
                               QStringLiteral("Раздел %1: ").arg(engine.keyOf(tree.current())) +
                                   tree.current()->text() + QLatin1Char('\n'));
        }
        // Success needs a true result and no error shown through the prompter, so an error
        // reported during an otherwise true run still gives 1.
        rc = ok && !prompter.errorShown() ? 0 : 1;
        dm.unregisterInstance();
        dm.dbMain.close();
        dm.dbTab.close();
    } catch (const std::exception& e) {
        // The message is built from the exception and a description of the failed action, which
        // includes the rubric key when exporting.
        prompter.error(TableGate::failureText(
            e, command == QLatin1String("export-rubric")
                   ? QStringLiteral("выгрузку раздела %1 справочника показателей").arg(rubric)
                   : QStringLiteral("загрузку раздела справочника показателей")));
    }
    SetAppPrompter(nullptr);
    return rc;
}

int usage(const QString& text) {
    ConsolePrompter::printUsage(kTool, text);
    return 2;
}

} // namespace

// show needs no database and returns straight away. The other two commands resolve the INI and go
// through exchange.
int main(int argc, char* argv[]) {
    ProcessSignals::prepare(ProcessSignals::Termination::EndAtOnce);
    PrepareFirebirdEnvironment();
    QCoreApplication app(argc, argv);
    CommandLine parser(
        QStringLiteral("zemrak-dbf"),
        QStringLiteral("show ФАЙЛ | export-rubric --rubric КОД ФАЙЛ | import-rubric ФАЙЛ"),
        QStringLiteral("Файлы dBase и справочник показателей:\n"
                       "  show ФАЙЛ — показать файл dBase (поля и записи);\n"
                       "  export-rubric — выгрузить раздел справочника показателей в файл;\n"
                       "  import-rubric — загрузить раздел из файла в справочник."),
        {{QStringLiteral("ini"), QStringLiteral("ФАЙЛ"),
          QStringLiteral("файл настроек Zemrak.INI (по умолчанию тот же, что у программы)")},
         {QStringLiteral("rubric"), QStringLiteral("КОД"),
          QStringLiteral("ключ выгружаемого раздела (KODFOLDER)")},
         {QStringLiteral("raw"), {}, QStringLiteral("show: тексты байтами Windows-1251")},
         {QStringLiteral("force"), {}, QStringLiteral("export-rubric: перезаписать файл")}},
        2);
    if (!parser.parse(app.arguments().mid(1)))
        return usage(parser.error());
    if (parser.helpRequested()) {
        Console::write(Console::Stream::Output, parser.helpText());
        return 0;
    }
    const QStringList args = parser.positionalArguments();
    const QString command = args.value(0);
    if (command.isEmpty())
        return usage(QStringLiteral("не указана команда"));
    if (command != QLatin1String("show") && command != QLatin1String("export-rubric") &&
        command != QLatin1String("import-rubric"))
        return usage(QStringLiteral("неизвестная команда \"%1\"").arg(command));
    // Exactly two positional arguments are needed, the command and the file: "show" alone, or a
    // third word, is refused with 2.
    if (args.size() != 2)
        return usage(QStringLiteral("%1: не указан ФАЙЛ").arg(command));
    // The file argument is checked before any database is opened or any file is read.
    if (const QString problem = InputFile::argumentProblem(args[1]); !problem.isEmpty()) {
        Console::write(Console::Stream::Error,
                       kTool + QStringLiteral(": ") + problem + QLatin1Char('\n'));
        return 1;
    }
    if (command == QLatin1String("show"))
        return show(args[1], parser.isSet(QStringLiteral("raw")));
    // Without --ini the program's own settings file from AppContext::configPath is used.
    const QString ini = parser.isSet(QStringLiteral("ini")) ? parser.value(QStringLiteral("ini"))
                                                            : AppContext::configPath();
    if (command == QLatin1String("import-rubric"))
        return exchange(command, ini, args[1], 0, false);
    if (command == QLatin1String("export-rubric")) {
        if (!parser.isSet(QStringLiteral("rubric")))
            return usage(QStringLiteral("не указан параметр --rubric КОД"));
        bool ok = false;
        const QString key = parser.value(QStringLiteral("rubric"));
        // The key is trimmed, so " 12 " is accepted while "12a" is refused.
        const int rubric = key.trimmed().toInt(&ok);
        if (!ok)
            return usage(
                QStringLiteral("--rubric: ключ раздела должен быть целым числом, а не \"%1\"")
                    .arg(key));
        return exchange(command, ini, args[1], rubric, parser.isSet(QStringLiteral("force")));
    }
    return usage(QStringLiteral("неизвестная команда \"%1\"").arg(command));
}
