// Many users at once over the Firebird server (ZEMRAK_FB_SERVER, password in
// ZEMRAK_FB_SERVER_PASSWORD): 8 client processes, each a program of its own with its own
// attachment, run a fixed number of commands on tables of 50 rows x 10 long-term years:
// 4 store tables of their own, 2 store the same table, 2 fill tables the others store.
// Afterwards the funds are read: every value stored last must be there. The reference is
// one client process doing the same commands one after the other, in the same run.
// Exits non-zero when a command failed or a value is missing; the throughput only reports.
#include "BenchFunds.h"
#include "BenchPrompter.h"
#include "BenchSupport.h"
#include "core/db/DbConnection.h"
#include "core/db/DbStatement.h"
#include "support/DbTestHelpers.h"
#include "core/db/DbTransaction.h"
#include "exchange/ExchangeContext.h"
#include "table/ExchangeView.h"
#include "exchange/FillController.h"
#include "table/IdentModel.h"
#include "table/InitialWorkbook.h"
#include "exchange/StoreController.h"
#include "core/db/TdmMSSQL.h"
#include "support/TestDatabases.h"
#include "book/format/BookLocale.h"
#include "book/model/Workbook.h"

#include <QCoreApplication>
#include <QProcess>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace TableLayout;

namespace {

constexpr int kRows = 50;
constexpr int kCols = 10;
constexpr int kOps = 8; // commands per client
constexpr int kClients = 8;

// Roles 1–4 store tables of their own, 5 and 6 the same table, 7 and 8 fill the tables
// of roles 1 and 2.
bool stores(int role) {
    return role <= 6;
}
int objectOf(int role) {
    return role <= 4 ? 500 + role : role <= 6 ? 505 : 500 + (role - 6);
}
// What role stores in its op-th command, decodable afterwards: row and column in the
// last four digits.
qint64 valueOf(int role, int op, int r, int c) {
    return ((qint64(role) * 100 + op) * 100 + r) * 100 + c;
}

void prepareFunds(DbConnection& f) {
    AddLongTermYears(f, kCols);
    RunInTransaction(f, [&] {
        DbStatement& st = f.statement(QStringLiteral("bench_fill"));
        st.setSql(QStringLiteral("INSERT INTO ELM (NPP, KODFOLDER) VALUES (:K, :K)"));
        for (int k = 501; k <= 505; ++k) {
            st.setParam(QStringLiteral("K"), k);
            st.execute();
        }
        st.setSql(QStringLiteral("INSERT INTO POK (KODELMT) VALUES (:K)"));
        for (int r = 1; r <= kRows; ++r) {
            st.setParam(QStringLiteral("K"), r);
            st.execute();
        }
    });
}

void buildTable(Workbook& book, int object) {
    InitialWorkbook::build(book);
    const int rowSheet = book.sheetCount() - 1, colSheet = book.sheetCount();
    book.beginUpdate();
    for (int r = 1; r <= kRows; ++r)
        book.setNumber(rowSheet, 100 + r, rowSlotColumn(Slot::IndicatorCode), r);
    for (int c = 1; c <= kCols; ++c)
        book.setNumber(colSheet, 100 + int(Slot::PeriodStart), 2 + c, 2000 + c);
    book.setNumber(1, int(TitleRow::Object), kTitleValueCol, object);
    book.setNumber(1, int(TitleRow::Object), kTitleExtraCol, kObjectsDirectoryType);
    book.endUpdate();
    book.setActiveSheet(1);
}

// One client: its tables, then on "go" from the parent its commands, roles in turn.
// Prints "<ops> <failed> <first start> <last end>" (steady clock, shared by processes).
int runClient(const QString& factPath, const QString& user, const QStringList& roleList) {
    BookLocale::setDecimalSeparator(QLatin1Char('.'));
    BenchPrompter prompter(Answer::Yes);
    TdmMSSQL dm(prompter);
    dm.SetConnectionParams(dm.dbMain, factPath, qEnvironmentVariable("ZEMRAK_FB_SERVER_PASSWORD"),
                           user);
    dm.dbMain.open();
    StoragePeriods lists;
    LoadStoragePeriods(dm, lists);
    struct Client {
        int role;
        Workbook book;
        std::unique_ptr<IdentModel> model;
    };
    std::vector<std::unique_ptr<Client>> clients;
    for (const QString& r : roleList) {
        auto c = std::make_unique<Client>();
        c->role = r.toInt();
        buildTable(c->book, objectOf(c->role));
        c->model = std::make_unique<IdentModel>(c->book, prompter);
        clients.push_back(std::move(c));
    }
    ExchangeView view;
    std::printf("ready\n");
    std::fflush(stdout);
    std::string go;
    std::getline(std::cin, go);

    int ops = 0, failed = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int op = 0; op < kOps; ++op)
        for (auto& c : clients) {
            ExchangeContext ctx{*c->model, dm, prompter, view, lists, 0, user};
            const int messagesBefore = prompter.shown;
            bool ok = true;
            try {
                if (stores(c->role)) {
                    for (int r = 1; r <= kRows; ++r)
                        for (int col = 1; col <= kCols; ++col)
                            c->book.setNumber(1, 100 + r, 2 + col,
                                              double(valueOf(c->role, op, r, col)));
                    StoreController(ctx).store();
                } else {
                    FillController(ctx).fill();
                    // Each cell holds what some command stored for that very cell.
                    for (int r = 1; r <= kRows && ok; ++r)
                        for (int col = 1; col <= kCols; ++col)
                            if (qint64(c->book.sheet(1).number(100 + r, 2 + col)) % 10000 !=
                                r * 100 + col) {
                                std::fprintf(stderr, "fill of role %d: cell %d,%d holds %s\n",
                                             c->role, r, col,
                                             qPrintable(c->book.sheet(1).text(100 + r, 2 + col)));
                                ok = false;
                                break;
                            }
                }
            } catch (const std::exception& e) {
                std::fprintf(stderr, "role %d: %s\n", c->role, e.what());
                ok = false;
            }
            ++ops;
            if (!ok || prompter.shown != messagesBefore)
                ++failed;
        }
    const auto end = std::chrono::steady_clock::now();
    std::printf(
        "%d %d %lld %lld\n", ops, failed,
        (long long)std::chrono::duration_cast<std::chrono::microseconds>(start.time_since_epoch())
            .count(),
        (long long)std::chrono::duration_cast<std::chrono::microseconds>(end.time_since_epoch())
            .count());
    return 0;
}

struct RunResult {
    int ops = 0;
    int failed = 0;
    double ms = 0; // from the first command started to the last ended
};

// Starts one process per role list, lets them go together once all are ready.
RunResult runClients(const TestDatabases& dbs, const QList<QStringList>& roleLists) {
    std::vector<std::unique_ptr<QProcess>> procs;
    for (const QStringList& roles : roleLists) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--client"), dbs.factPath(), dbs.ownerUser(), roles.join(',')});
        procs.push_back(std::move(p));
    }
    RunResult result;
    std::vector<bool> alive(procs.size(), true);
    for (size_t i = 0; i < procs.size(); ++i) {
        QProcess& p = *procs[i];
        while (!p.canReadLine() && p.state() != QProcess::NotRunning)
            p.waitForReadyRead(60000);
        if (p.readLine().trimmed() != "ready")
            alive[i] = false;
    }
    // QProcess writes only when asked to wait or from the event loop: each "go" is
    // pushed out before any client is waited for, or they would start one by one.
    for (auto& p : procs)
        p->write("go\n");
    for (auto& p : procs)
        p->waitForBytesWritten(10000);
    long long first = 0, last = 0;
    for (size_t i = 0; i < procs.size(); ++i) {
        QProcess& p = *procs[i];
        const int expected = int(roleLists[int(i)].size()) * kOps;
        p.closeWriteChannel();
        p.waitForFinished(600000);
        const QList<QByteArray> f = p.readAll().trimmed().split(' ');
        if (!alive[i] || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 ||
            f.size() != 4) {
            std::fprintf(stderr, "client %zu ended without its figures\n", i + 1);
            result.ops += expected;
            result.failed += expected;
            continue;
        }
        result.ops += f[0].toInt();
        result.failed += f[1].toInt() + (expected - f[0].toInt());
        const long long s = f[2].toLongLong(), e = f[3].toLongLong();
        first = first == 0 ? s : std::min(first, s);
        last = std::max(last, e);
    }
    result.ms = double(last - first) / 1000.0;
    return result;
}

// The stored values the funds must hold after a run: each own table its role's last
// command; the shared table the last command of one of its two roles, whole rows alike.
int missingValues(DbConnection& f) {
    QStringList columns{QStringLiteral("KODFOLDER"), QStringLiteral("KODPOK")};
    for (int k = 1; k <= kCols; ++k)
        columns << QStringLiteral("D%1").arg(k);
    DbStatement& read = f.statement(QStringLiteral("bench_read"));
    read.setSql(QStringLiteral("SELECT %1 FROM FD_DOLGELM").arg(columns.join(',')));
    std::map<std::pair<int, int>, QStringList> rows;
    RunInTransaction(f, [&] {
        read.open();
        for (read.first(); !read.eof(); read.next()) {
            QStringList values;
            for (int k = 1; k <= kCols; ++k)
                values << read.value(1 + k).toString();
            rows[{read.value(0).toInt(), read.value(1).toInt()}] = values;
        }
        read.close();
    });
    auto expected = [](int role, int r) {
        QStringList values;
        for (int c = 1; c <= kCols; ++c)
            values << QString::number(valueOf(role, kOps - 1, r, c));
        return values;
    };
    int missing = 0;
    for (int role = 1; role <= 5; ++role)
        for (int r = 1; r <= kRows; ++r) {
            const QStringList got = rows[{objectOf(role), r}];
            const bool ok = role <= 4 ? got == expected(role, r)
                                      : got == expected(5, r) || got == expected(6, r);
            if (!ok) {
                std::fprintf(stderr, "object %d, indicator %d: funds hold \"%s\"\n", objectOf(role),
                             r, qPrintable(got.join(' ')));
                ++missing;
            }
        }
    return missing;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == QLatin1String("--client"))
        return runClient(args[2], args[3], args[4].split(','));

    const auto server = TestDatabases::givenServer();
    if (!server) {
        std::fprintf(stderr, "no Firebird server given (ZEMRAK_FB_SERVER): nothing measured\n");
        return 0;
    }
    TestDatabases dbs(*server);
    int failed = 0;
    double oneClient = 0, eightClients = 0;
    {
        auto f = dbs.connect(0);
        prepareFunds(*f);
    }
    QStringList all;
    QList<QStringList> apart;
    for (int role = 1; role <= kClients; ++role) {
        all << QString::number(role);
        apart << QStringList{QString::number(role)};
    }
    // Every run starts from empty funds; the fills of the first commands may find
    // nothing yet, which they show as zeros, so the fill roles' tables are stored once.
    // The shared table starts empty: its two first stores insert the same new rows at once.
    auto freshFunds = [&] {
        auto f = dbs.connect(0);
        dbtest::exec(*f, QStringLiteral("DELETE FROM FD_DOLGELM"));
    };
    auto check = [&](const char* what, const RunResult& r) {
        auto f = dbs.connect(0);
        const int missing = missingValues(*f);
        std::printf("# %s: %d commands in %.0f ms, %d failed, %d fund rows not as stored\n", what,
                    r.ops, r.ms, r.failed, missing);
        return r.failed + missing;
    };
    freshFunds();
    runClients(dbs, {{QStringLiteral("1"), QStringLiteral("2")}});
    const RunResult one = runClients(dbs, {all});
    failed += check("one client", one);
    freshFunds();
    runClients(dbs, {{QStringLiteral("1"), QStringLiteral("2")}});
    const RunResult eight = runClients(dbs, apart);
    failed += check("8 clients", eight);
    oneClient = one.ms > 0 ? one.ops / one.ms * 1000 : 0;
    eightClients = eight.ms > 0 ? eight.ops / eight.ms * 1000 : 0;
    std::printf("# throughput: one client %.1f commands/s, 8 clients %.1f commands/s\n", oneClient,
                eightClients);
    report("server_8_clients_failures", failed, "ops", 0.5);
    // Milliseconds per command of the 8 clients together against two thirds of one
    // client's: at most 1 means at least 1.5 times the throughput.
    report("server_8_clients_throughput", eight.ms / std::max(eight.ops, 1), "ms",
           one.ms / std::max(one.ops, 1) / 1.5);
    return failed == 0 ? 0 : 1;
}
