// zemrak-shots OUTDIR: the guide's pictures, taken from the real windows on fresh demo
// databases (made in a temporary folder as ./scripts/run makes them).
#include "core/AppContext.h"
#include "core/CommandLine.h"
#include "core/platform/Console.h"
#include "core/ConsolePrompter.h"
#include "core/db/FirebirdEnvironment.h"
#include "help/HelpViewer.h"
#include "core/db/LoginLauncher.h"
#include "medstat/MedstatTemplates.h"
#include "outline/ui/OutlineTreeWidget.h"
#include "book/view/PngExport.h"
#include "core/platform/ProcessSignals.h"
#include "core/SafeFileWriter.h"
#include "book/view/TBook.h"
#include "table/TableRef.h"
#include "core/db/TdmMSSQL.h"
#include "catalogue/TfmKisMain0.h"
#include "editor/TfmKisTabl.h"
#include "directories/TfmPeriod.h"
#include "core/ui/WindowFit.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

// The demo databases open without a question; anything else is a failure of the run.
class NoLogin : public LoginLauncher {
public:
    // The reason is printed and EndWork returned, so a failed connection ends the run instead of
    // waiting on a login window.
    LoginResult showLogin(TdmMSSQL&, const LoginRequest& request) override {
        Console::write(Console::Stream::Error,
                       QStringLiteral("zemrak-shots: нет соединения с демонстрационной базой: ") +
                           request.reason + QLatin1Char('\n'));
        return LoginResult::EndWork;
    }
};

// The sibling tool is looked up in this executable's folder and its output is forwarded. Success
// needs it to finish within 120 seconds, exit normally and return 0, so a timeout counts as
// failure.
bool runTool(const QString& name, const QStringList& args) {
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(name);
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(path, args);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Five rounds of processEvents let pending layout and paint events run before a grab.
void settle() {
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// A palette of 256 colours keeps window pictures small and sharp.
bool save(QWidget* w, const QString& folder, const QString& name) {
    settle();
    // Indexed8 with ThresholdDither and AvoidDither keeps flat window colours solid instead of
    // speckled.
    const QImage image = w->grab().toImage().convertToFormat(QImage::Format_Indexed8,
                                                             Qt::ThresholdDither | Qt::AvoidDither);
    const QString path = QDir(folder).filePath(name);
    QString error;
    if (!PngExport::write(image, path, &error, 0)) {
        Console::write(Console::Stream::Error,
                       QStringLiteral("zemrak-shots: ") + error + QLatin1Char('\n'));
        return false;
    }
    // The path of each saved picture is printed on standard output.
    Console::write(Console::Stream::Output, path + QLatin1Char('\n'));
    return true;
}

// Only a KeyPress is sent, synchronously through sendEvent, with no matching release.
void pressKey(QWidget* w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
}

// Up to six pictures are saved into out; periods.png is skipped when prepare fails. folder is the
// temporary folder that holds the demo databases and the INI.
int takeShots(const QString& out, const QString& folder) {
    ConsolePrompter prompter(QStringLiteral("zemrak-shots"));
    // Every question is answered yes, so no step waits for input.
    prompter.setAgree(true);
    SetAppPrompter(&prompter);
    AppContext::setProgramFolder(folder);
    TdmMSSQL dm(prompter);
    NoLogin login;
    dm.setLoginLauncher(&login);
    dm.create();
    // As at a first start (the folder is made above): the report file's templates, so
    // the collections window shows its panel.
    MedstatTemplates::createOnFirstStart(AppContext::medstatFolder());
    bool ok = true;
    {
        // The windows live in this block, so they are destroyed before dm, the login launcher and
        // the prompter they were given.
        TfmKisMain0 main(dm, prompter);
        // A failed connection ends the run with 1 before any picture is taken.
        if (!main.connectDatabases())
            return 1;
        // The guide's pictures keep one size whatever screen they are taken on.
        main.show();
        main.resize(860, 520);
        WindowFit::fitColumns(&main);
        // The tree is found by its object name and the item by exact text at any depth. Return
        // opens it as a user would. If the item is missing, the picture shows the unopened tree.
        auto* tree = main.findChild<OutlineTreeWidget*>(QStringLiteral("trvMaster"));
        const auto found = tree->findItems(QStringLiteral("Сеть и коечный фонд"),
                                           Qt::MatchExactly | Qt::MatchRecursive);
        if (!found.isEmpty()) {
            tree->setFocus();
            tree->setCurrentItem(found.first());
            pressKey(tree, Qt::Key_Return);
        }
        // Each save comes first in the && chain, so every picture is still attempted after one
        // fails.
        ok = save(&main, out, QStringLiteral("collections.png")) && ok;

        TfmKisTabl editor(dm, prompter);
        // The table with key 1 is opened; value_or gives an empty TableRef when it is absent.
        editor.openTable(TableRef::read(dm, 1).value_or(TableRef{}));
        editor.show();
        editor.resize(980, 560);
        editor.fill();
        ok = save(&editor, out, QStringLiteral("editor.png")) && ok;
        // Each toggled action is triggered again after its picture, returning the editor to its
        // plain view before the next one.
        editor.action(QStringLiteral("mIdBok"))->trigger();
        // The demo rows carry internal codes only: show them beside the typed ones.
        editor.action(QStringLiteral("imKodInternal"))->trigger();
        ok = save(&editor, out, QStringLiteral("side.png")) && ok;
        editor.action(QStringLiteral("imKodInternal"))->trigger();
        editor.action(QStringLiteral("mIdBok"))->trigger();
        editor.action(QStringLiteral("mIdShap"))->trigger();
        ok = save(&editor, out, QStringLiteral("header.png")) && ok;
        editor.action(QStringLiteral("mIdShap"))->trigger();

        // When prepare fails, the window is skipped without counting as a failure.
        TfmPeriod periods(dm, prompter);
        if (periods.prepare()) {
            // At the size the program opens it.
            periods.show();
            ok = save(&periods, out, QStringLiteral("periods.png")) && ok;
        }
        periods.hide();

        HelpViewer help;
        help.open(QStringLiteral("identification.html#side"));
        help.show();
        help.resize(900, 560);
        WindowFit::fitColumns(&help);
        ok = save(&help, out, QStringLiteral("help.png")) && ok;
        editor.hide();
    }
    return ok ? 0 : 1;
}

CommandLine ShotsCommandLine() {
    return CommandLine(QStringLiteral("zemrak-shots"), QStringLiteral("ПАПКА"),
                       QStringLiteral("Снимки окон для руководства пользователя, сделанные на "
                                      "новых демонстрационных базах."),
                       {}, 1);
}

} // namespace

int main(int argc, char* argv[]) {
    ProcessSignals::prepare(ProcessSignals::Termination::EndAtOnce);
    // The command line is built twice: once to answer help from the raw argc and argv before the
    // Firebird environment and QApplication are set up, and once to parse.
    const CommandLine help = ShotsCommandLine();
    if (help.answerHelp(argc, argv))
        return 0;
    PrepareFirebirdEnvironment();
    QApplication app(argc, argv);
    CommandLine line = ShotsCommandLine();
    const bool parsed = line.parse(app.arguments().mid(1));
    // With no parse error but no folder, the tool gives its own message about the missing folder.
    if (!parsed || line.positionalArguments().isEmpty()) {
        ConsolePrompter::printUsage(
            QStringLiteral("zemrak-shots"),
            line.error().isEmpty() ? QStringLiteral("не указана ПАПКА снимков") : line.error());
        return 2;
    }
    const QString out = line.positionalArguments().first();
    // mkpath creates the output folder together with any missing parents.
    if (!QDir().mkpath(out)) {
        Console::write(Console::Stream::Error,
                       QStringLiteral("zemrak-shots: папку %1 не создать\n").arg(out));
        return 1;
    }
    // QTemporaryDir removes itself, and the databases made in it, when main returns.
    QTemporaryDir folder;
    const QString ini = folder.filePath(QStringLiteral("Zemrak.INI"));
    // zemrak-createdb makes the demo pair and the INI, then zemrak-batch demo-tables runs against
    // that INI. If either fails, no picture is taken.
    if (!runTool(QStringLiteral("zemrak-createdb"),
                 {QStringLiteral("--demo"), QStringLiteral("--fact"),
                  folder.filePath(QStringLiteral("ZEMRAK.GDB")), QStringLiteral("--tab"),
                  folder.filePath(QStringLiteral("ZEMRAKTB.GDB")), QStringLiteral("--ini"), ini}) ||
        !runTool(QStringLiteral("zemrak-batch"),
                 {QStringLiteral("demo-tables"), QStringLiteral("--ini"), ini}))
        return 1;
    if (takeShots(out, folder.path()) != 0)
        return 1;
    // The run is recorded even where no picture changed, so that the guide's check
    // knows the pictures were taken after the windows' last change.
    const QByteArray text =
        "zemrak-shots " + QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toLatin1() + "\n";
    QString error;
    if (!SafeFileWriter::writeFile(QDir(out).filePath(QStringLiteral("taken.txt")), text, &error)) {
        Console::write(Console::Stream::Error,
                       QStringLiteral("zemrak-shots: ") + error + QLatin1Char('\n'));
        return 1;
    }
    return 0;
}
