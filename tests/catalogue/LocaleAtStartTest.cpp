/*
 * Checks that building the main window makes workbook cells write numbers with the default
 * locale's decimal separator, so 12.5 reads "12,5" under Russian settings. Afterwards the default
 * locale and the book's separator are put back.
 */
#include "core/AppContext.h"
#include "support/ScriptedLoginLauncher.h"
#include "support/ScriptedPrompter.h"
#include "core/db/TdmMSSQL.h"
#include "support/TestDatabases.h"
#include "catalogue/TfmKisMain0.h"
#include "book/format/BookLocale.h"
#include "book/model/Workbook.h"

#include <QLocale>

#include <gtest/gtest.h>

// Tables show numbers as the user's locale writes them from the moment the main
// window exists.
TEST(CollectionsWindowLocale, TheUsersDecimalSeparatorIsTakenAtStart) {
    TestDatabases dbs;
    AppContext::setProgramFolder(dbs.folder());
    dbs.writeConfig();
    ScriptedPrompter prompter;
    TdmMSSQL dm(prompter);
    ScriptedLoginLauncher login;
    dm.setLoginLauncher(&login);
    dm.create();
    // The default locale is process-wide, so it is saved here and restored below, keeping the
    // Russian one out of later tests.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    {
        TfmKisMain0 w(dm, prompter);
        // The workbook is made after the window, so the check sees what the window's construction
        // left behind.
        Workbook b;
        b.setNumber(1, 1, 12.5);
        EXPECT_EQ(b.formattedText(1, 1), QStringLiteral("12,5"));
    }
    QLocale::setDefault(before);
    BookLocale::adopt(before);
    EXPECT_EQ(BookLocale::decimalSeparator(), before.decimalPoint().front());
}
