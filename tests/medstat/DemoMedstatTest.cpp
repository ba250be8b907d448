#include "support/DbTestHelpers.h"
#include "dbf/DbfTable.h"
#include "exchange/DemoTables.h"
#include "medstat/MedstatControl.h"
#include "medstat/MedstatGenerator.h"
#include "medstat/MedstatParams.h"
#include "medstat/MedstatTemplates.h"
#include "medstat/ObjectResolver.h"
#include "support/ScriptedPrompter.h"
#include "core/db/TdmMSSQL.h"
#include "support/TestDatabases.h"
#include "medstat/ui/TfmForMedSt.h"

#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

// The demo: its collection "Кадры и посещения" carries form and table codes, the first
// start makes the MEDCTAT files, and generation and control run on them.
TEST(DemoMedstat, TheDemoCollectionGeneratesAndPassesItsControl) {
    TestDatabases dbs(true);
    ScriptedPrompter prompter;
    TdmMSSQL dm(prompter);
    dbs.openBoth(dm);
    DemoTables::write(dm);
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("MEDCTAT"));
    QDir().mkpath(folder);
    MedstatTemplates::createOnFirstStart(folder);
    for (const char* name : {"MEDCTAT.DBF", "POKAZ.DBF", "USLOV.DBF"})
        EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QString::fromLatin1(name))));

    ObjectResolver resolver(dm, prompter);
    MedstatParams params;
    prompter.answer(Answer::Yes).choice(2); // code 2 is also in both aggregation directories
    MedstatGenerator gen(dm, prompter, folder);
    ASSERT_EQ(CollectionIdentifier(dm, 3), QStringLiteral("030"));
    ASSERT_TRUE(gen.run(3, CollectionIdentifier(dm, 3), params, [&](MedstatParams& p) {
        return AcceptMedstatDialog({p.form, {}, QStringLiteral("2"), QStringLiteral("25"), {}}, p,
                                   resolver, prompter) == MedstatFocus::None;
    }));
    EXPECT_EQ(params.objectType, 99);
    EXPECT_EQ(gen.records(), 1);
    // "Медицинские кадры" has no workbook yet.
    EXPECT_TRUE(prompter.texts().contains(QStringLiteral(
        "Таблица \"Медицинские кадры\" не записана в файл: книга таблицы не сохранена")));
    DbfTable file = DbfTable::open(QDir(folder).filePath(QStringLiteral("MEDCTAT.DBF")));
    ASSERT_TRUE(file.first());
    EXPECT_EQ(file.text(2), QStringLiteral("0300000"));
    EXPECT_EQ(file.text(3), QStringLiteral("001002"));

    prompter.clear();
    MedstatControl control(folder, prompter);
    ASSERT_TRUE(control.open());
    ASSERT_EQ(control.conditions().size(), 3u);
    EXPECT_EQ(control.run(QStringLiteral("2"), QStringLiteral("25"), params.objectName, {0, 1}),
              MedstatControl::Outcome::NoErrors);
}

// Code 2 names a node of both aggregation directories and a hospital of the objects
// directory. Leaving the code box asks which is meant, offering the hospital (the report
// files are made for objects); OK asks again, offering what was chosen there.
TEST(DemoMedstat, TheObjectChooserOffersTheObjectAndAsksAgainOnOk) {
    TestDatabases dbs(true);
    ScriptedPrompter prompter;
    TdmMSSQL dm(prompter);
    dm.SetConnectionParams(dm.dbMain, dbs.factPath(), TestDatabases::password(),
                           TestDatabases::user());
    dm.dbMain.open();
    TfmForMedSt dialog(dm, prompter);
    MedstatParams params;
    params.form = QStringLiteral("30");
    prompter.choice(ScriptedPrompter::kOffered).choice(ScriptedPrompter::kOffered);
    QTimer::singleShot(0, [&] {
        dialog.EditOb->setText(QStringLiteral("2"));
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(dialog.EditOb, &leave);
        dialog.EditGod->setText(QStringLiteral("25"));
        dialog.bnOK->click();
        if (dialog.isVisible())
            dialog.reject();
    });
    EXPECT_TRUE(dialog.execute(params));
    QList<int> offered;
    for (const ScriptedPrompter::Shown& s : prompter.shown())
        if (s.kind == ScriptedPrompter::Kind::Choice) {
            EXPECT_EQ(s.caption, QStringLiteral("Код есть в нескольких справочниках"));
            ASSERT_EQ(s.text.split(u'\n').size(), 3) << s.text.toStdString();
            offered << s.current;
        }
    EXPECT_EQ(offered, (QList<int>{2, 2}));
    EXPECT_EQ(params.objectType, 99);
    EXPECT_EQ(params.objectName,
              dbtest::scalar(dm.dbMain, QStringLiteral("SELECT NAMEFOLDER FROM ELM WHERE "
                                                       "KODFOLDER = 2"))
                  .toString());
}
