// The tools' help and their answers to wrong arguments: Russian, naming the argument at
// fault, and refused before any database or file is touched.
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Result of one run. When the tool times out or doesn't exit normally, tool() returns a default
// ToolRun, so exitCode stays -1 with empty output and any check of the exit code fails.
struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// The program and every tool, as installed side by side.
QStringList Programs() {
    // The main program resolves to ZEMRAK_APP; every other name resolves inside ZEMRAK_TOOLS_DIR,
    // as tool() does it.
    return {QStringLiteral("zemrak"),          QStringLiteral("zemrak-batch"),
            QStringLiteral("zemrak-book"),     QStringLiteral("zemrak-bookview"),
            QStringLiteral("zemrak-createdb"), QStringLiteral("zemrak-dbf"),
            QStringLiteral("zemrak-shots")};
}

// Runs a program to its end and captures both streams as UTF-8. The environment defaults to the
// test's own. A fileSizeLimit of 0 means no limit is set.
ToolRun tool(const QString& name, const QStringList& args,
             const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
             rlim_t fileSizeLimit = 0) {
    QProcess p;
    p.setProcessEnvironment(env);
    // The modifier runs in the child between fork and exec, so the limit binds the tool and not
    // this test process.
    if (fileSizeLimit)
        p.setChildProcessModifier([fileSizeLimit] { FileSizeLimit::applyInChild(fileSizeLimit); });
    p.start(name == QLatin1String("zemrak") ? QStringLiteral(ZEMRAK_APP)
                                            : QDir(QStringLiteral(ZEMRAK_TOOLS_DIR)).filePath(name),
            args);
    // A tool still running after 60 seconds, or ended by a signal, yields the default ToolRun.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Qt may warn on standard error first (a missing runtime folder): the tool's own lines
// are looked for among the others.
bool HasLineStarting(const QString& text, const QString& start) {
    // Matches at the very start or right after any newline, so a Qt warning printed first doesn't
    // hide the tool's line. Only a prefix is compared, so a longer message still matches.
    return text.startsWith(start) || text.contains(u'\n' + start);
}

// Words of English prose, not option names or file kinds.
bool HasEnglishProse(const QString& text) {
    // Matches whole words only, through \b, so Russian text doesn't count. The pattern is static
    // and is compiled once.
    static const QRegularExpression prose(
        QStringLiteral("\\b(usage|Usage|required|unknown|Unknown|Options|Displays|missing)\\b"));
    return text.contains(prose);
}

TEST(ToolCommandLines, BatchHelpListsEveryCommandWithItsOptions) {
    // The tool help must list each command on a line made of two spaces, the name, a dash and a
    // lowercase Russian letter. Each command's own help must begin with its usage line and offer
    // --ini ФАЙЛ.
    const ToolRun all = tool(QStringLiteral("zemrak-batch"), {QStringLiteral("--help")});
    ASSERT_EQ(all.exitCode, 0) << all.err.toStdString();
    EXPECT_FALSE(HasEnglishProse(all.out)) << all.out.toStdString();
    for (const char* command :
         {"fill", "store", "collect", "pdf", "html", "medstat", "medstat-control", "demo-tables",
          "history", "undo-store", "journal-purge"}) {
        const QString name = QString::fromLatin1(command);
        // The name is escaped so it is matched literally inside the pattern.
        EXPECT_TRUE(all.out.contains(QRegularExpression(
            QStringLiteral("\\n  %1 — [а-я]").arg(QRegularExpression::escape(name)))))
            << command << " has no Russian line:\n"
            << all.out.toStdString();
        const ToolRun one = tool(QStringLiteral("zemrak-batch"), {name, QStringLiteral("--help")});
        EXPECT_EQ(one.exitCode, 0) << command;
        EXPECT_TRUE(one.out.startsWith(QStringLiteral("Использование: zemrak-batch %1").arg(name)))
            << one.out.toStdString();
        EXPECT_TRUE(one.out.contains(QStringLiteral("--ini ФАЙЛ"))) << command;
        EXPECT_FALSE(HasEnglishProse(one.out)) << one.out.toStdString();
    }
    // A command's help names its own options only.
    const ToolRun pdf =
        tool(QStringLiteral("zemrak-batch"), {QStringLiteral("pdf"), QStringLiteral("-h")});
    // pdf, asked with the short -h, shows --out and --sheet but not html's --collection. html in
    // turn doesn't show --table.
    EXPECT_TRUE(pdf.out.contains(QStringLiteral("--out ФАЙЛ.pdf")));
    EXPECT_TRUE(pdf.out.contains(QStringLiteral("--sheet N")));
    EXPECT_FALSE(pdf.out.contains(QStringLiteral("--collection КОД")));
    const ToolRun html =
        tool(QStringLiteral("zemrak-batch"), {QStringLiteral("html"), QStringLiteral("--help")});
    EXPECT_TRUE(html.out.contains(QStringLiteral("--collection КОД")));
    EXPECT_FALSE(html.out.contains(QStringLiteral("--table КОД")));
}

TEST(ToolCommandLines, BatchNamesTheWrongArgument) {
    const QString batch = QStringLiteral("zemrak-batch");
    // Each case pairs an argument list with the start of the line expected on standard error. The
    // unknown-command text is only a prefix, because the list of commands goes on after 'fill,
    // store'. Other cases check that medstat-control refuses --collection, that a single-dash
    // -year gets the two-dash hint, and that demo-tables refuses a bare argument.
    const QList<std::pair<QStringList, QString>> cases{
        {{}, QStringLiteral("zemrak-batch: не указана команда")},
        {{QStringLiteral("frobnicate")},
         QStringLiteral("zemrak-batch: неизвестная команда \"frobnicate\"; команды: fill, store")},
        {{QStringLiteral("fill"), QStringLiteral("--table"), QStringLiteral("1"),
          QStringLiteral("--bogus")},
         QStringLiteral("zemrak-batch: неизвестный параметр --bogus")},
        {{QStringLiteral("store"), QStringLiteral("--table"), QStringLiteral("1"),
          QStringLiteral("--save")},
         QStringLiteral("zemrak-batch: неизвестный параметр --save")},
        {{QStringLiteral("fill"), QStringLiteral("--table"), QStringLiteral("1"),
          QStringLiteral("--sheet")},
         QStringLiteral("zemrak-batch: после --sheet нужно значение N")},
        {{QStringLiteral("collect")},
         QStringLiteral("zemrak-batch: не указан параметр --table КОД")},
        {{QStringLiteral("pdf"), QStringLiteral("--table"), QStringLiteral("first"),
          QStringLiteral("--out"), QStringLiteral("t.pdf")},
         QStringLiteral("zemrak-batch: --table КОД: нужно целое число, а не \"first\"")},
        {{QStringLiteral("html"), QStringLiteral("--collection"), QStringLiteral("3")},
         QStringLiteral("zemrak-batch: не указан параметр --out ПАПКА")},
        {{QStringLiteral("medstat-control"), QStringLiteral("--collection"), QStringLiteral("3")},
         QStringLiteral("zemrak-batch: неизвестный параметр --collection")},
        {{QStringLiteral("medstat"), QStringLiteral("-year"), QStringLiteral("25")},
         QStringLiteral("zemrak-batch: неизвестный параметр -year (параметры пишутся через два "
                        "минуса: --имя)")},
        {{QStringLiteral("demo-tables"), QStringLiteral("extra")},
         QStringLiteral("zemrak-batch: лишний аргумент \"extra\"")},
    };
    for (const auto& [args, text] : cases) {
        const ToolRun run = tool(batch, args);
        // 2 is the code zemrak-batch's own help gives for a command-line error.
        EXPECT_EQ(run.exitCode, 2) << args.join(u' ').toStdString();
        EXPECT_TRUE(HasLineStarting(run.err, text)) << args.join(u' ').toStdString() << ":\n"
                                                    << run.err.toStdString();
    }
}

TEST(ToolCommandLines, EveryOtherToolHelpsAndNamesTheWrongArgument) {
    // Each other tool gets an argument list it must refuse as an unknown --bogus. zemrak-book and
    // zemrak-dbf take a subcommand before the option.
    const QList<std::pair<QString, QStringList>> tools{
        {QStringLiteral("zemrak-book"), {QStringLiteral("show"), QStringLiteral("--bogus")}},
        {QStringLiteral("zemrak-bookview"), {QStringLiteral("--bogus")}},
        {QStringLiteral("zemrak-createdb"), {QStringLiteral("--bogus")}},
        {QStringLiteral("zemrak-dbf"), {QStringLiteral("show"), QStringLiteral("--bogus")}},
        {QStringLiteral("zemrak-shots"), {QStringLiteral("--bogus")}},
    };
    for (const auto& [name, wrong] : tools) {
        SCOPED_TRACE(name.toStdString());
        const ToolRun help = tool(name, {QStringLiteral("--help")});
        EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
        EXPECT_TRUE(help.out.startsWith(QStringLiteral("Использование: ") + name))
            << help.out.toStdString();
        EXPECT_TRUE(help.out.contains(QStringLiteral("--help")));
        EXPECT_FALSE(HasEnglishProse(help.out)) << help.out.toStdString();
        const ToolRun bad = tool(name, wrong);
        EXPECT_EQ(bad.exitCode, 2);
        // The expected text ends in a newline, so the message must stop right after --bogus. The
        // help hint may follow on any later line.
        EXPECT_TRUE(
            HasLineStarting(bad.err, name + QStringLiteral(": неизвестный параметр --bogus\n")))
            << bad.err.toStdString();
        EXPECT_TRUE(bad.err.contains(QStringLiteral("Справка: %1 --help").arg(name)));
    }
    // A missing required part is named as the help names it.
    const ToolRun createdb = tool(QStringLiteral("zemrak-createdb"),
                                  {QStringLiteral("--fact"), QStringLiteral("F.GDB")});
    // createdb is given --fact without --tab, dbf's export-rubric is given no --rubric, and book's
    // convert gets one file. Each must name what is missing in the help's own words.
    EXPECT_EQ(createdb.exitCode, 2);
    EXPECT_TRUE(HasLineStarting(createdb.err,
                                QStringLiteral("zemrak-createdb: не указан параметр --tab ФАЙЛ")))
        << createdb.err.toStdString();
    const ToolRun dbf = tool(QStringLiteral("zemrak-dbf"),
                             {QStringLiteral("export-rubric"), QStringLiteral("X.DBF")});
    EXPECT_TRUE(
        HasLineStarting(dbf.err, QStringLiteral("zemrak-dbf: не указан параметр --rubric КОД")))
        << dbf.err.toStdString();
    const ToolRun book =
        tool(QStringLiteral("zemrak-book"), {QStringLiteral("convert"), QStringLiteral("a.vts")});
    EXPECT_TRUE(
        HasLineStarting(book.err, QStringLiteral("zemrak-book: convert: нужны два файла, ИЗ и В")))
        << book.err.toStdString();
}

// What a user may name instead of an ordinary file, and how a tool may be stopped: a pipe
// or a protected file given as the file to write is refused at once; a file size limit is a
// message, not a death by SIGXFSZ, and a half-made database is taken away; SIGTERM ends a
// tool with its status and nothing of it left.
TEST(ToolCommandLines, SpecialFilesLimitsAndSignals) {
    // The directory and everything made in it are removed when the test ends.
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.csv"));
    // A named pipe. Opening one for writing blocks until some reader opens it, so a tool must
    // refuse it before trying to open it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0666), 0);
    const QString book = dir.filePath(QStringLiteral("t.vts"));
    QProcess make;
    // zemrak-book reads a script from standard input: set A1 to 1 and save, which gives a small
    // .vts for the convert cases.
    make.start(QDir(QStringLiteral(ZEMRAK_TOOLS_DIR)).filePath(QStringLiteral("zemrak-book")),
               {QStringLiteral("run")});
    make.write(("set A1 1\nsave " + book + "\n").toUtf8());
    make.closeWriteChannel();
    ASSERT_TRUE(make.waitForFinished(30000));
    const QString protectedCsv = dir.filePath(QStringLiteral("protected.csv"));
    QFile old(protectedCsv);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    ::chmod(QFile::encodeName(protectedCsv).constData(), 0444);
    const QString fact = dir.filePath(QStringLiteral("F.FDB"));
    const QString tab = dir.filePath(QStringLiteral("T.FDB"));
    // Shared by the createdb cases. The fact and tab files must never be left behind.
    const QStringList createdb = {QStringLiteral("--fact"), fact, QStringLiteral("--tab"), tab};

    // Each refusal holds the tool, its arguments, a file size limit for the child (0 for none) and
    // the start of the expected line.
    const struct {
        QString name;
        QStringList args;
        rlim_t limit;
        QString message;
    } refusals[] = {
        {QStringLiteral("zemrak-book"),
         {QStringLiteral("convert"), book, fifo},
         0,
         QStringLiteral("zemrak-book: Не удалось записать файл \"%1\": это именованный канал, а "
                        "не файл")
             .arg(fifo)},
        {QStringLiteral("zemrak-book"),
         {QStringLiteral("convert"), book, protectedCsv},
         0,
         QStringLiteral("zemrak-book: Не удалось записать файл \"%1\": файл защищен от записи")
             .arg(protectedCsv)},
        {QStringLiteral("zemrak-createdb"), createdb + QStringList{QStringLiteral("--ini"), fifo},
         0, QStringLiteral("zemrak-createdb: \"%1\" не является обычным файлом").arg(fifo)},
        {QStringLiteral("zemrak-createdb"), createdb, 1 << 20,
         QStringLiteral("zemrak-createdb: Не удалось записать файл базы данных: файл больше, "
                        "чем позволено записать.")},
    };
    // A refusal must exit 1, not 2, because the command line itself is well formed. It must come
    // within 30 seconds, which a tool blocked on the pipe would exceed. After any case, including
    // createdb under a 1 MiB limit, neither database may exist.
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.args.join(u' ').toStdString());
        QElapsedTimer clock;
        clock.start();
        const ToolRun run = tool(refusal.name, refusal.args,
                                 QProcessEnvironment::systemEnvironment(), refusal.limit);
        EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
        EXPECT_TRUE(HasLineStarting(run.err, refusal.message)) << run.err.toStdString();
        EXPECT_LT(clock.elapsed(), 30000);
        EXPECT_FALSE(QFile::exists(fact));
        EXPECT_FALSE(QFile::exists(tab));
    }
    // The pipe is still a pipe and the protected file still reads 'old', so neither was replaced
    // or truncated.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old");

    // SIGTERM while a tool waits for its input, and while it makes its databases.
    QProcess waiting;
    waiting.start(QDir(QStringLiteral(ZEMRAK_TOOLS_DIR)).filePath(QStringLiteral("zemrak-book")),
                  {QStringLiteral("run")});
    ASSERT_TRUE(waiting.waitForStarted());
    // 300 ms gives the tool time to start and wait on its input before SIGTERM arrives.
    QThread::msleep(300);
    waiting.terminate();
    ASSERT_TRUE(waiting.waitForFinished(10000));
    // 128 plus the signal number, the shell's convention for a death by signal, here returned by
    // the tool as its own exit code.
    EXPECT_EQ(waiting.exitCode(), 128 + SIGTERM);
    EXPECT_TRUE(QString::fromUtf8(waiting.readAllStandardError())
                    .contains(QStringLiteral("Работа прервана (SIGTERM)")));

    // The databases take a fraction of a second, so a signal may come after the tool has
    // finished: such a run must have made both whole; an interrupted one leaves neither.
    // Tried until one is interrupted.
    bool interrupted = false;
    // Up to ten attempts. Each starts with no files, polls every millisecond until the fact file
    // appears, then sends SIGTERM, aiming at the moment creation is under way.
    for (int attempt = 0; attempt < 10 && !interrupted; ++attempt) {
        QFile::remove(fact);
        QFile::remove(tab);
        QProcess creating;
        creating.start(
            QDir(QStringLiteral(ZEMRAK_TOOLS_DIR)).filePath(QStringLiteral("zemrak-createdb")),
            createdb);
        ASSERT_TRUE(creating.waitForStarted());
        QElapsedTimer clock;
        clock.start();
        while (!QFile::exists(fact) && clock.elapsed() < 30000)
            QThread::msleep(1);
        creating.terminate();
        ASSERT_TRUE(creating.waitForFinished(10000));
        // Any non-zero exit counts as interrupted. Zero means creation finished before the signal
        // was handled.
        interrupted = creating.exitCode() != 0;
        // Placed after reading standard error so that a failure below shows what the tool said.
        SCOPED_TRACE(creating.readAllStandardError().toStdString());
        if (interrupted) {
            EXPECT_EQ(creating.exitCode(), 128 + SIGTERM);
            EXPECT_FALSE(QFile::exists(fact));
            EXPECT_FALSE(QFile::exists(tab));
        } else {
            EXPECT_TRUE(QFile::exists(fact));
            EXPECT_TRUE(QFile::exists(tab));
        }
    }
    // At least one of the ten attempts must have caught the tool mid-way.
    EXPECT_TRUE(interrupted);
}

// Every program answers --help on a machine without a display (a terminal, a server
// over ssh), before any window system is asked for.
TEST(ToolCommandLines, EveryProgramHelpsWithoutADisplay) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without these variables Qt has no display and no forced platform. A program that connected
    // to a window system before answering --help would fail or complain.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    for (const QString& name : Programs()) {
        SCOPED_TRACE(name.toStdString());
        const ToolRun help = tool(name, {QStringLiteral("--help")}, env);
        EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
        EXPECT_TRUE(help.out.startsWith(QStringLiteral("Использование: ") + name))
            << help.out.toStdString();
        // A complaint about a missing display would contain this word.
        EXPECT_FALSE(help.err.contains(QStringLiteral("display"))) << help.err.toStdString();
    }
}

// The manual pages and the programs' help name the same options, both ways: an option
// added to one and forgotten in the other fails here.
TEST(ToolCommandLines, ManualPagesNameTheOptionsTheHelpLists) {
    // Two dashes, a lowercase letter, then lowercase letters, digits or dashes, so whole names
    // like --table-password-file are captured.
    static const QRegularExpression optionName(QStringLiteral("--[a-z][a-z0-9-]*"));
    const auto optionsIn = [](const QString& text) {
        QSet<QString> found;
        for (const QRegularExpressionMatch& m : optionName.globalMatch(text))
            found.insert(m.captured());
        return found;
    };
    for (const QString& name : Programs()) {
        SCOPED_TRACE(name.toStdString());
        QString help = tool(name, {QStringLiteral("--help")}).out;
        // zemrak-batch's options appear in its commands' help, so each command's help is appended.
        // A command missing from this list goes unchecked.
        if (name == QLatin1String("zemrak-batch"))
            for (const char* command :
                 {"fill", "store", "collect", "pdf", "html", "medstat", "medstat-control",
                  "demo-tables", "history", "undo-store", "journal-purge"})
                help += tool(name, {QString::fromLatin1(command), QStringLiteral("--help")}).out;
        // The page is the roff source NAME.1 in ZEMRAK_MAN_DIR. Roff writes a minus as \-, which
        // is turned back into - before matching.
        QFile page(QDir(QStringLiteral(ZEMRAK_MAN_DIR)).filePath(name + QStringLiteral(".1")));
        ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << page.fileName().toStdString();
        const QString manual =
            QString::fromUtf8(page.readAll()).replace(QStringLiteral("\\-"), QStringLiteral("-"));
        const QSet<QString> inHelp = optionsIn(help);
        const QSet<QString> inManual = optionsIn(manual);
        // Without this, a help that came out empty would pass against a manual page with no
        // options.
        ASSERT_FALSE(inHelp.isEmpty()) << help.toStdString();
        // Both differences are reported, one failure for each option.
        for (const QString& option : inHelp - inManual)
            ADD_FAILURE() << option.toStdString() << " is in --help, not in the manual page";
        for (const QString& option : inManual - inHelp)
            ADD_FAILURE() << option.toStdString() << " is in the manual page, not in --help";
    }
}

} // namespace
