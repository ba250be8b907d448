// zemrak-dbf: a dBase file shown as text, and the indicators directory's export and
// import of a rubric against the databases of Zemrak.INI.
#include "AppContext.h"
#include "CommandLine.h"
#include "DbError.h"
#include "DbTransaction.h"
#include "DbfError.h"
#include "DbfTable.h"
#include "ElementOperations.h"
#include "ElementRowSet.h"
#include "FirebirdEnvironment.h"
#include "IndicatorsController.h"
#include "InputFile.h"
#include "OpenWithConfig.h"
#include "ProcessSignals.h"
#include "Prompter.h"
#include "TdmMSSQL.h"
#include "ZemrakConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

namespace {

QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}

QTextStream& err() {
    static QTextStream s(stderr);
    return s;
}

// Prints every box, gives the file of the command line to the file dialogs and
// answers the overwrite question as --force says.
class ToolPrompter : public Prompter {
public:
    ToolPrompter(QString file, bool force) : m_file(std::move(file)), m_force(force) {}
    void message(const QString& text, const QString&, PromptIcon icon) override {
        if (icon == PromptIcon::Error)
            m_error = true;
        err() << QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) << Qt::endl;
    }
    Answer ask(const QString& text, QuestionButtons buttons, Answer, const QString&) override {
        err() << text << Qt::endl;
        if (buttons == QuestionButtons::OkCancel)
            return m_force ? Answer::Ok : Answer::Cancel;
        return Answer::No;
    }
    QString openFileName(const QString&, const QString&, const QString&) override { return m_file; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return m_file; }
    int choose(const QString&, const QStringList&, int) override { return -1; }
    bool inputText(const QString&, const QString&, QString&) override { return false; }
    bool errorShown() const { return m_error; }

private:
    QString m_file;
    bool m_force;
    bool m_error = false;
};

int show(const QString& path, bool raw) {
    try {
        DbfTable t = DbfTable::open(path, raw ? DbfText::Raw : DbfText::Translated);
        out() << "Записей: " << t.recordCount() << " (удалено "
              << t.physicalCount() - t.recordCount() << ")\n";
        for (int i = 0; i < t.fieldCount(); ++i) {
            const DbfField& f = t.field(i);
            out() << f.name << ';' << QChar::fromLatin1(f.type) << ';' << f.length << ';'
                  << f.decimals << '\n';
        }
        for (t.first(); !t.eof(); t.next()) {
            QStringList values;
            for (int i = 0; i < t.fieldCount(); ++i)
                values << (t.field(i).isNumeric() ? QString::fromLatin1(t.raw(i).trimmed())
                                                  : t.value(i).toString());
            out() << values.join(QStringLiteral(" | ")) << '\n';
        }
        out().flush();
        return 0;
    } catch (const DbfError& e) {
        err() << e.message() << Qt::endl;
        return 1;
    }
}

int exchange(const QString& command, const QString& ini, const QString& file, int rubric,
             bool force) {
    ToolPrompter prompter(QDir::current().absoluteFilePath(file), force);
    SetAppPrompter(&prompter);
    ReplaceReadOnly(force);
    int rc = 1;
    try {
        TdmMSSQL dm(prompter);
        OpenWithConfig(dm, ini);
        const QString mainUser = ZemrakConfig(ini).read().mainUser;
        dm.registerInstance();
        OutlineState state;
        state.currentCatalogue = 2;
        OutlineTree tree;
        OutlineEngine<int> engine(dm, OutlineDescriptor::Rubrics(), tree, prompter, state);
        ElementRowSet rows(dm.query(QStringLiteral("quPOK")));
        ElementOperations elements(dm, IndicatorsController::Descriptor(mainUser), rows, prompter,
                                   state);
        IndicatorsController controller(dm, prompter, engine, elements);
        controller.setProtocolShower([](const QString& caption, const QString& text) {
            out() << caption << '\n'
                  << QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            out().flush();
        });
        engine.BuildOutline();
        bool ok = false;
        if (command == QLatin1String("export-rubric")) {
            if (!engine.selectKey(rubric))
                err() << "Раздел " << rubric << " не найден" << Qt::endl;
            else
                ok = controller.exportRubric();
        } else {
            ok = controller.importRubric();
            if (ok && tree.current())
                out() << "Раздел " << engine.keyOf(tree.current()) << ": " << tree.current()->text()
                      << Qt::endl;
        }
        rc = ok && !prompter.errorShown() ? 0 : 1;
        dm.unregisterInstance();
        dm.dbMain.close();
        dm.dbTab.close();
    } catch (const std::exception& e) {
        err() << ExceptionMessage(e) << Qt::endl;
    }
    SetAppPrompter(nullptr);
    return rc;
}

int usage(const QString& text) {
    err() << "zemrak-dbf: " << text << "\nСправка: zemrak-dbf --help" << Qt::endl;
    return 2;
}

} // namespace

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
        out() << parser.helpText();
        out().flush();
        return 0;
    }
    const QStringList args = parser.positionalArguments();
    const QString command = args.value(0);
    if (command.isEmpty())
        return usage(QStringLiteral("не указана команда"));
    if (command != QLatin1String("show") && command != QLatin1String("export-rubric") &&
        command != QLatin1String("import-rubric"))
        return usage(QStringLiteral("неизвестная команда \"%1\"").arg(command));
    if (args.size() != 2)
        return usage(QStringLiteral("%1: не указан ФАЙЛ").arg(command));
    if (const QString problem = InputFile::argumentProblem(args[1]); !problem.isEmpty()) {
        err() << "zemrak-dbf: " << problem << Qt::endl;
        return 1;
    }
    if (command == QLatin1String("show"))
        return show(args[1], parser.isSet(QStringLiteral("raw")));
    const QString ini = parser.isSet(QStringLiteral("ini")) ? parser.value(QStringLiteral("ini"))
                                                            : AppContext::configPath();
    if (command == QLatin1String("import-rubric"))
        return exchange(command, ini, args[1], 0, false);
    if (command == QLatin1String("export-rubric")) {
        if (!parser.isSet(QStringLiteral("rubric")))
            return usage(QStringLiteral("не указан параметр --rubric КОД"));
        bool ok = false;
        const QString key = parser.value(QStringLiteral("rubric"));
        const int rubric = key.trimmed().toInt(&ok);
        if (!ok)
            return usage(
                QStringLiteral("--rubric: ключ раздела должен быть целым числом, а не \"%1\"")
                    .arg(key));
        return exchange(command, ini, args[1], rubric, parser.isSet(QStringLiteral("force")));
    }
    return usage(QStringLiteral("неизвестная команда \"%1\"").arg(command));
}
