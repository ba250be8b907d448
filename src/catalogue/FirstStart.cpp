/*
 * Offers demo databases on the first start, when the settings file does not exist. createDemo()
 * makes the folder and both database files, saves a configuration naming them with the creator's
 * default user and password, opens them through a local TdmMSSQL, writes the demo tables and
 * closes both connections. If anything fails after the files exist, the configuration and both
 * databases are removed and the error is rethrown. OfferDemoOnFirstStart() catches that error and
 * shows it.
 */
#include "catalogue/FirstStart.h"

#include "core/db/DbCreator.h"
#include "core/db/DbError.h"
#include "exchange/DemoTables.h"
#include "core/db/OpenWithConfig.h"
#include "core/Prompter.h"
#include "core/db/TdmMSSQL.h"
#include "core/ZemrakConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

void createDemo(Prompter& prompter, const QString& configPath, const QString& folder) {
    if (!QDir().mkpath(folder))
        throw DbError(QStringLiteral("Нельзя создать папку ") + QDir::toNativeSeparators(folder));
    const QDir dir(folder);
    const QString fact = dir.filePath(QStringLiteral("ZEMRAK.GDB"));
    const QString tab = dir.filePath(QStringLiteral("ZEMRAKTB.GDB"));
    const DbCreator::Options options;
    const DbCreator creator(options);
    // The third argument to createPair is passed as true.
    creator.createPair(fact, tab, true);
    // Half a demo is worse than none: whatever fails takes the files away again.
    try {
        QString error;
        if (!ZemrakConfig(configPath)
                 .save({{DatabaseTag::Main, fact, options.user, options.password},
                        {DatabaseTag::Tab, tab, options.user, options.password}},
                       &error))
            throw DbError(error);
        // A data module of its own is used for the demo and closed before returning.
        TdmMSSQL dm(prompter);
        OpenWithConfig(dm, configPath);
        DemoTables::write(dm);
        dm.dbTab.close();
        dm.dbMain.close();
    } catch (...) {
        QFile::remove(configPath);
        // The databases are dropped in the reverse order of their creation.
        creator.dropDatabase(tab);
        creator.dropDatabase(fact);
        throw;
    }
}

} // namespace

void OfferDemoOnFirstStart(Prompter& prompter, const QString& configPath,
                           const QString& dataFolder) {
    // Any existing file here, valid or not, means the question is never asked.
    if (QFileInfo::exists(configPath))
        return;
    const QString question =
        QStringLiteral("Настройки программы не найдены (%1).\r\n\r\n"
                       "Создать демонстрационные базы данных в папке %2 ?\r\n\r\n"
                       "«Нет» — указать базы данных (например, на сервере) в окне соединения.")
            .arg(QDir::toNativeSeparators(configPath), QDir::toNativeSeparators(dataFolder));
    // Only an explicit Yes goes on. No, or closing the question, returns without writing any
    // settings.
    if (prompter.ask(question, QuestionButtons::YesNo, Answer::Yes,
                     QStringLiteral("Первый запуск")) != Answer::Yes)
        return;
    try {
        createDemo(prompter, configPath, dataFolder);
    } catch (const DbError& e) {
        prompter.error(QStringLiteral("Не удалось создать демонстрационные базы данных.\r\n") +
                       e.message());
    } catch (const std::exception& e) {
        prompter.error(QStringLiteral("Не удалось создать демонстрационные базы данных.\r\n") +
                       QString::fromLocal8Bit(e.what()));
    }
}
