// zemrak-createdb: creates the fact and the table-materials databases from the
// built-in SQL scripts, optionally with demo data, and can point Zemrak.INI at them.

#include "DbCreator.h"
#include "DbError.h"
#include "FirebirdEnvironment.h"
#include "ScaleDataSet.h"
#include "ZemrakConfig.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

namespace {

int usage(QTextStream& err) {
    err << "Usage: zemrak-createdb --fact FILE --tab FILE [--demo | --scale [--scale-objects N]"
           " [--scale-tables N]] [--user NAME] [--password TEXT] [--ini FILE]\n"
           "  FILE is a local path (embedded engine) or host:/path (Firebird server).\n"
           "  --scale fills both with a region's data: 5000 indicators, 2000 objects and\n"
           "  5 million fund rows, 300 collections of 3000 identified tables; the two\n"
           "  numbers make it smaller (fund rows grow with the objects, collections\n"
           "  with the tables).\n"
           "  --ini writes the paths, the user and the password into that Zemrak.INI.\n";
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
    QString fact, tab, ini;
    DbCreator::Options options;
    bool demo = false;
    bool scale = false;
    ScaleSize size;
    // A size given on the command line: a whole number in its range, else usage.
    auto count = [&](const QString& text, int most, int* target) {
        bool ok = false;
        const int n = text.toInt(&ok);
        if (!ok || n < 1 || n > most)
            return false;
        *target = n;
        return true;
    };
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--demo"))
            demo = true;
        else if (a == QLatin1String("--scale"))
            scale = true;
        else if (a == QLatin1String("--scale-objects") && hasValue) {
            if (!count(args[++i], 100000, &size.objects))
                return usage(err);
        } else if (a == QLatin1String("--scale-tables") && hasValue) {
            if (!count(args[++i], 100000, &size.tables))
                return usage(err);
            size.collections = std::max(1, size.tables / 10);
        } else if (a == QLatin1String("--fact") && hasValue)
            fact = args[++i];
        else if (a == QLatin1String("--tab") && hasValue)
            tab = args[++i];
        else if (a == QLatin1String("--user") && hasValue)
            options.user = args[++i];
        else if (a == QLatin1String("--password") && hasValue)
            options.password = args[++i];
        else if (a == QLatin1String("--ini") && hasValue)
            ini = args[++i];
        else
            return usage(err);
    }
    if (fact.isEmpty() || tab.isEmpty() || (demo && scale))
        return usage(err);
    if (!ini.isEmpty() && !CanStorePassword(options.password)) {
        err << "zemrak-createdb: the password has characters outside Windows-1251 and cannot be"
               " kept in "
            << ini << "\n";
        return 1;
    }
    const DbCreator creator(options);
    QElapsedTimer clock;
    clock.start();
    try {
        creator.createPair(fact, tab, demo);
    } catch (const DbError& e) {
        err << "zemrak-createdb: " << e.message() << "\n";
        return 1;
    }
    if (scale) {
        const auto progress = [&](const QString& step) {
            out << QString::number(clock.elapsed() / 1000.0, 'f', 1) << " s: " << step << "\n";
            out.flush();
        };
        try {
            ScaleDataSet::buildFact(creator, fact, size, progress);
            ScaleDataSet::buildTab(tab, options.user, options.password, size, progress);
        } catch (const DbError& e) {
            creator.dropDatabase(tab);
            creator.dropDatabase(fact);
            err << "zemrak-createdb: " << e.message() << "; базы данных удалены\n";
            return 1;
        }
        progress(QStringLiteral("done, %1 fund rows").arg(size.fundRows()));
    }
    out << "created fact database " << fact << "\n";
    out << "created table-materials database " << tab << "\n";
    if (!ini.isEmpty()) {
        QString error;
        if (!writeConfig(ini, configPath(fact), configPath(tab), options, &error)) {
            // Half a setup is worse than none: the databases go again.
            creator.dropDatabase(tab);
            creator.dropDatabase(fact);
            err << "zemrak-createdb: " << error << "; базы данных удалены\n";
            return 1;
        }
        out << "wrote " << ini << "\n";
    }
    return 0;
}
