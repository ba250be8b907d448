// "История значения" on the journal of a large operational fund after a year of monthly
// stores. The journal is generated on the server: 12 monthly stores, each a share of the
// fund's 5 million rows (ZEMRAK_JOURNAL_BENCH_ROWS journal rows in all), plus one value
// changed by every store, whose history is asked for. The ceiling is the window's
// allowance of 50 ms.
#include "BenchSupport.h"
#include "core/db/DbConnection.h"
#include "core/db/FundJournalSchema.h"
#include "core/db/TdmMSSQL.h"
#include "exchange/FundJournal.h"
#include "support/DbTestHelpers.h"
#include "support/TestDatabases.h"

#include "BenchPrompter.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

constexpr int kObjects = 5000; // x 1000 indicators: the 5 million rows of the fund
constexpr int kIndicators = 1000;
constexpr int kYear = 2025;

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bool set = false;
    const qint64 rows = qEnvironmentVariableIntValue("ZEMRAK_JOURNAL_BENCH_ROWS", &set);
    const qint64 journalRows = set && rows > 0 ? rows : 5'000'000;
    TestDatabases dbs;
    BenchPrompter prompter(Answer::Yes);
    TdmMSSQL dm(prompter);
    dm.SetConnectionParams(dm.dbMain, dbs.factPath(), dbs.ownerPassword(), dbs.ownerUser());
    dm.dbMain.open();
    DbConnection& f = dm.dbMain;
    if (!FundJournalSchema::Ensure(f)) {
        std::fprintf(stderr, "the journal could not be made\n");
        return 1;
    }
    QElapsedTimer made;
    made.start();
    // Rows first, indexes built once afterwards, as a restore would.
    dbtest::exec(f, QStringLiteral("ALTER INDEX JRN_VALUE_CELL INACTIVE"));
    dbtest::exec(f, QStringLiteral("ALTER INDEX JRN_VALUE_STORE INACTIVE"));
    dbtest::exec(
        f, QStringLiteral(
               "EXECUTE BLOCK AS DECLARE I BIGINT = 0; DECLARE M INTEGER; BEGIN "
               "M = 1; WHILE (M <= 12) DO BEGIN "
               "INSERT INTO JRN_STORE VALUES (:\"M\", DATEADD(:\"M\" - 12 MONTH TO "
               "CURRENT_TIMESTAMP), 'SYSDBA', 'bench', 1, NULL); M = M + 1; END "
               "WHILE (I < %1) DO BEGIN "
               "M = MOD(I, 12) + 1; "
               "INSERT INTO JRN_VALUE (JID, KODZAGR, VREMYA, FUND, KODPOK, KODPOK1, KODPOK2, "
               "OBJKEY, GOD, FIELDS, O1, N1) VALUES (:\"I\", :\"M\", CURRENT_TIMESTAMP, 2, "
               "MOD(:\"I\", %2) + 1, 0, 0, MOD(:\"I\" / %2, %3) + 1, %4, ',' || :\"M\" || ',', "
               "'' || (100 + :\"M\"), '' || (200 + :\"M\")); I = I + 1; END END")
               .arg(journalRows)
               .arg(kIndicators)
               .arg(kObjects)
               .arg(kYear));
    // The value asked about: indicator 7 of object 99999 (no other row names it), March, changed by
    // every store.
    dbtest::exec(
        f, QStringLiteral(
               "EXECUTE BLOCK AS DECLARE M INTEGER = 1; BEGIN WHILE (M <= 12) DO BEGIN "
               "INSERT INTO JRN_VALUE (JID, KODZAGR, VREMYA, FUND, KODPOK, KODPOK1, KODPOK2, "
               "OBJKEY, GOD, FIELDS, O3, N3) VALUES (%1 + :\"M\", :\"M\", CURRENT_TIMESTAMP, "
               "2, 7, 0, 0, '99999', %2, ',1,2,3,4,5,6,7,8,9,10,11,12,', '' || (10 + :\"M\"), "
               "'' || (11 + :\"M\")); M = M + 1; END END")
               .arg(journalRows)
               .arg(kYear));
    dbtest::exec(f, QStringLiteral("ALTER INDEX JRN_VALUE_CELL ACTIVE"));
    dbtest::exec(f, QStringLiteral("ALTER INDEX JRN_VALUE_STORE ACTIVE"));
    std::fprintf(stderr, "journal of %lld rows made in %.1f s\n",
                 static_cast<long long>(journalRows + 12), made.elapsed() / 1000.0);

    FundJournal journal(f, 0);
    const FundJournal::Place place{2, 7, 0, 0, QStringLiteral("99999"), kYear, 3};
    std::size_t found = 0;
    const double ms = bestMs(5, [&] { found = journal.history(place).size(); });
    if (found != 12)
        std::fprintf(stderr, "history found %zu changes instead of 12\n", found);
    report("journal_value_history_ms", ms, "ms", 50);
    return found == 12 ? 0 : 1;
}
