#include "core/AppContext.h"
#include "support/DbTestHelpers.h"
#include "catalogue/FirstStart.h"
#include "core/db/OpenWithConfig.h"
#include "support/ScriptedPrompter.h"
#include "core/db/TdmMSSQL.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// XDG folders of a scratch home for the length of a test.
class ScratchHome {
public:
    ScratchHome() {
        qputenv("XDG_CONFIG_HOME", QDir(m_dir.path()).filePath("config").toUtf8());
        qputenv("XDG_DATA_HOME", QDir(m_dir.path()).filePath("data").toUtf8());
    }
    ~ScratchHome() {
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DATA_HOME");
    }
    QString path(const QString& relative) const { return QDir(m_dir.path()).filePath(relative); }

private:
    QTemporaryDir m_dir;
};

} // namespace

// A copy with its Zemrak.INI beside the executable keeps everything there; without one the
// settings and data go to the user's folders.
TEST(SettingsPlaces, PortableCopyBesideTheExecutableElsePerUser) {
    ScratchHome home;
    const QString program = home.path("bin");
    QDir().mkpath(program);
    SettingsPlaces installed = SettingsPlacesFor(program);
    EXPECT_FALSE(installed.portable);
    EXPECT_EQ(installed.configPath, home.path("config/zemrak/Zemrak.INI"));
    EXPECT_EQ(installed.dataFolder, home.path("data/zemrak"));

    QFile ini(QDir(program).filePath("zemrak.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.close();
    const SettingsPlaces portable = SettingsPlacesFor(program);
    EXPECT_TRUE(portable.portable);
    EXPECT_EQ(portable.configPath, ini.fileName());
    EXPECT_EQ(portable.dataFolder, program);
}

// First start of an installed program: "Нет" leaves everything to the connection dialog,
// "Да" makes the demo in the data folder with its identified tables, and the next start
// asks nothing; a demo that cannot be made is said and leaves no settings behind.
TEST(FirstStart, OffersTheDemoOnceAndMakesItWhole) {
    ScratchHome home;
    const SettingsPlaces places = SettingsPlacesFor(home.path("bin"));

    ScriptedPrompter declined;
    declined.answer(Answer::No);
    OfferDemoOnFirstStart(declined, places.configPath, places.dataFolder);
    ASSERT_EQ(declined.shown().size(), 1);
    EXPECT_EQ(declined.shown()[0].caption, QStringLiteral("Первый запуск"));
    EXPECT_FALSE(QFileInfo::exists(places.configPath));
    EXPECT_FALSE(QFileInfo::exists(places.dataFolder));

    QFile blocker(home.path("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ScriptedPrompter blocked;
    blocked.answer(Answer::Yes);
    OfferDemoOnFirstStart(blocked, places.configPath, home.path("blocker/zemrak"));
    ASSERT_EQ(blocked.shown().size(), 2);
    EXPECT_TRUE(blocked.shown()[1].text.startsWith(
        QStringLiteral("Не удалось создать демонстрационные базы данных.\r\n")));
    EXPECT_FALSE(QFileInfo::exists(places.configPath));

    ScriptedPrompter accepted;
    accepted.answer(Answer::Yes);
    OfferDemoOnFirstStart(accepted, places.configPath, places.dataFolder);
    EXPECT_EQ(accepted.shown().size(), 1) << accepted.texts().join(u'|').toStdString();
    ASSERT_TRUE(QFileInfo::exists(places.configPath));
    EXPECT_TRUE(QFileInfo::exists(QDir(places.dataFolder).filePath("ZEMRAK.GDB")));
    {
        ScriptedPrompter quiet;
        TdmMSSQL dm(quiet);
        OpenWithConfig(dm, places.configPath);
        EXPECT_GT(dbtest::scalar(dm.dbTab,
                                 QStringLiteral("SELECT COUNT(*) FROM CAT WHERE TABF1 IS NOT NULL"))
                      .toInt(),
                  0);
        dm.dbTab.close();
        dm.dbMain.close();
    }

    ScriptedPrompter again;
    OfferDemoOnFirstStart(again, places.configPath, places.dataFolder);
    EXPECT_TRUE(again.shown().isEmpty());
}
