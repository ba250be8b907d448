// zemrak-createdb: creates the fact and the table-materials databases from the
// built-in SQL scripts, optionally with demo data, and can point Zemrak.INI at them.

#include "CommandLine.h"
#include "DbCreator.h"
#include "DbError.h"
#include "FirebirdEnvironment.h"
#include "ZemrakConfig.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

namespace {

CommandLine commandLine() {
    return CommandLine(
        QStringLiteral("zemrak-createdb"), QStringLiteral("--fact ФАЙЛ --tab ФАЙЛ [параметры]"),
        QStringLiteral("Создает базу фактов и базу табличных материалов. ФАЙЛ — путь на этой "
                       "машине (встроенный сервер)\nили хост:/путь (сервер Firebird); "
                       "существующие файлы не перезаписываются."),
        {{QStringLiteral("fact"), QStringLiteral("ФАЙЛ"), QStringLiteral("база фактов")},
         {QStringLiteral("tab"), QStringLiteral("ФАЙЛ"),
          QStringLiteral("база табличных материалов")},
         {QStringLiteral("demo"), {}, QStringLiteral("с демонстрационными данными")},
         {QStringLiteral("user"), QStringLiteral("ИМЯ"), QStringLiteral("пользователь сервера")},
         {QStringLiteral("password"), QStringLiteral("ПАРОЛЬ"), QStringLiteral("его пароль")},
         {QStringLiteral("ini"), QStringLiteral("ФАЙЛ"),
          QStringLiteral("записать пути, пользователя и пароль в этот Zemrak.INI")}});
}

int usage(QTextStream& err, const QString& text) {
    err << "zemrak-createdb: " << text << "\nСправка: zemrak-createdb --help\n";
    return 2;
}

// Local paths are written to Zemrak.INI in full, so the program finds them
// whatever its working folder.
QString configPath(const QString& path) {
    const qsizetype colon = path.indexOf(QLatin1Char(':'));
    if (colon > 1 && !path.startsWith(QLatin1Char('/')))
        return path;
    return QFileInfo(path).absoluteFilePath();
}

// Both connections or neither: the file is written once, and a failure leaves it as it was.
bool writeConfig(const QString& ini, const QString& fact, const QString& tab,
                 const DbCreator::Options& options, QString* error) {
    const ZemrakConfig config(ini);
    return config.save({{DatabaseTag::Main, fact, options.user, options.password},
                        {DatabaseTag::Tab, tab, options.user, options.password}},
                       error);
}

} // namespace

int main(int argc, char* argv[]) {
    // Before the client library starts: the shared embedded engine.
    PrepareFirebirdEnvironment();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    CommandLine line = commandLine();
    if (!line.parse(app.arguments().mid(1)))
        return usage(err, line.error());
    if (line.helpRequested()) {
        out << line.helpText();
        return 0;
    }
    const QString fact = line.value(QStringLiteral("fact"));
    const QString tab = line.value(QStringLiteral("tab"));
    const QString ini = line.value(QStringLiteral("ini"));
    DbCreator::Options options;
    if (line.isSet(QStringLiteral("user")))
        options.user = line.value(QStringLiteral("user"));
    if (line.isSet(QStringLiteral("password")))
        options.password = line.value(QStringLiteral("password"));
    const bool demo = line.isSet(QStringLiteral("demo"));
    if (fact.isEmpty())
        return usage(err, QStringLiteral("не указан параметр --fact ФАЙЛ"));
    if (tab.isEmpty())
        return usage(err, QStringLiteral("не указан параметр --tab ФАЙЛ"));
    if (!ini.isEmpty() && !CanStorePassword(options.password)) {
        err << "zemrak-createdb: в пароле есть знаки вне Windows-1251, в " << ini
            << " его не сохранить\n";
        return 1;
    }
    const DbCreator creator(options);
    try {
        creator.createPair(fact, tab, demo);
    } catch (const DbError& e) {
        err << "zemrak-createdb: " << e.message() << "\n";
        return 1;
    }
    out << "Создана база фактов " << fact << "\n";
    out << "Создана база табличных материалов " << tab << "\n";
    if (!ini.isEmpty()) {
        QString error;
        if (!writeConfig(ini, configPath(fact), configPath(tab), options, &error)) {
            // Half a setup is worse than none: the databases go again.
            creator.dropDatabase(tab);
            creator.dropDatabase(fact);
            err << "zemrak-createdb: " << error << "; базы данных удалены\n";
            return 1;
        }
        out << "Записан файл настроек " << ini << "\n";
    }
    return 0;
}
