/*
 * Runs a long test on Linux network namespaces. `Network` builds a server namespace and a
 * workstation namespace joined by veth links, and a private Firebird server is started in the
 * server namespace with the TCP keepalive read from the setup script. The shared-database helper
 * in the workstation namespace holds a row in an open transaction, the test cuts its link and
 * kills it, then retries an update from the test's own side until the server frees the row. Each
 * prerequisite that is missing (the long-test flag, the password, namespaces, the server) skips
 * the test rather than failing it.
 */
#include "core/db/DbConnection.h"
#include "core/db/DbError.h"
#include "support/DbTestHelpers.h"
#include "support/TestDatabases.h"
#include "core/db/TransactionDescriptor.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

#include <gtest/gtest.h>

using namespace dbtest;

namespace {

// Returns an empty string when the command exits normally with code 0. Otherwise it returns the
// command line followed by its merged output, or a note that it did not finish within 30 s.
QString run(const QStringList& command) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(command.first(), command.mid(1));
    if (!p.waitForFinished(30000))
        return QStringLiteral("%1 did not finish").arg(command.join(' '));
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return {};
    const QString output = QString::fromLocal8Bit(p.readAll()).trimmed();
    return command.join(' ') + QStringLiteral(": ") + output;
}

// A server's network of the test's own: the server in namespace S, the test reaching it
// over one veth pair, a workstation in namespace C over another, whose link the test
// takes down. Linux keeps TCP keepalive per namespace, so the server's is set in S alone.
class Network {
public:
    Network() {
        const QString id = QString::number(getpid());
        const QString net = QString::number(getpid() % 250);
        server = QStringLiteral("zmks") + id;
        station = QStringLiteral("zmkc") + id;
        serverAddress = QStringLiteral("10.213.%1.2").arg(net);
        stationServerAddress = QStringLiteral("10.214.%1.2").arg(net);
        stationAddress = QStringLiteral("10.214.%1.1").arg(net);
        stationLink = QStringLiteral("zwc") + id;
        const QString host = QStringLiteral("zth") + id, hostPeer = QStringLiteral("zts") + id;
        const QString peer = QStringLiteral("zws") + id;
        const QString ip = QStringLiteral("ip");
        const QString ns = QStringLiteral("netns"), exec = QStringLiteral("exec");
        for (const QStringList& step : QList<QStringList>{
                 {ip, ns, QStringLiteral("add"), server},
                 {ip, ns, QStringLiteral("add"), station},
                 {ip, QStringLiteral("link"), QStringLiteral("add"), host, QStringLiteral("type"),
                  QStringLiteral("veth"), QStringLiteral("peer"), QStringLiteral("name"), hostPeer},
                 {ip, QStringLiteral("link"), QStringLiteral("set"), hostPeer, ns, server},
                 {ip, QStringLiteral("addr"), QStringLiteral("add"),
                  QStringLiteral("10.213.%1.1/30").arg(net), QStringLiteral("dev"), host},
                 {ip, QStringLiteral("link"), QStringLiteral("set"), host, QStringLiteral("up")},
                 {ip, ns, exec, server, ip, QStringLiteral("addr"), QStringLiteral("add"),
                  serverAddress + QStringLiteral("/30"), QStringLiteral("dev"), hostPeer},
                 {ip, ns, exec, server, ip, QStringLiteral("link"), QStringLiteral("set"), hostPeer,
                  QStringLiteral("up")},
                 {ip, ns, exec, server, ip, QStringLiteral("link"), QStringLiteral("set"),
                  QStringLiteral("lo"), QStringLiteral("up")},
                 {ip, QStringLiteral("link"), QStringLiteral("add"), stationLink,
                  QStringLiteral("type"), QStringLiteral("veth"), QStringLiteral("peer"),
                  QStringLiteral("name"), peer},
                 {ip, QStringLiteral("link"), QStringLiteral("set"), stationLink, ns, station},
                 {ip, QStringLiteral("link"), QStringLiteral("set"), peer, ns, server},
                 {ip, ns, exec, station, ip, QStringLiteral("addr"), QStringLiteral("add"),
                  stationAddress + QStringLiteral("/30"), QStringLiteral("dev"), stationLink},
                 {ip, ns, exec, station, ip, QStringLiteral("link"), QStringLiteral("set"),
                  stationLink, QStringLiteral("up")},
                 {ip, ns, exec, server, ip, QStringLiteral("addr"), QStringLiteral("add"),
                  stationServerAddress + QStringLiteral("/30"), QStringLiteral("dev"), peer},
                 {ip, ns, exec, server, ip, QStringLiteral("link"), QStringLiteral("set"), peer,
                  QStringLiteral("up")}}) {
            // The first failing step stops the setup and leaves its message in `error`; later
            // steps are not run.
            error = run(step);
            if (!error.isEmpty())
                return;
        }
    }
    // Every delete runs whatever the others return, so a setup that stopped partway is cleared
    // too.
    ~Network() {
        for (const QString& name : {server, station})
            run({QStringLiteral("ip"), QStringLiteral("netns"), QStringLiteral("delete"), name});
        run({QStringLiteral("ip"), QStringLiteral("link"), QStringLiteral("delete"),
             QStringLiteral("zth") + QString::number(getpid())});
    }
    // Prefixes a command with `ip netns exec` so it runs inside the named namespace.
    QStringList in(const QString& ns, const QStringList& command) const {
        return QStringList{QStringLiteral("ip"), QStringLiteral("netns"), QStringLiteral("exec"),
                           ns} +
               command;
    }

    // Stays empty only when every setup step succeeded.
    QString error;
    QString server, station, stationLink;
    QString serverAddress, stationServerAddress, stationAddress;
};

// The keepalive scripts/setup-firebird-server gives the server, as sysctl settings.
QStringList serverKeepalive(int* seconds) {
    // The script path is compiled in. If the file cannot be read, nothing matches, the list is
    // empty and the seconds come out as 0.
    QFile script(QStringLiteral(ZEMRAK_SETUP_SERVER));
    script.open(QIODevice::ReadOnly);
    static const QRegularExpression line(
        QStringLiteral("^(net\\.ipv4\\.tcp_keepalive_(time|intvl|probes)) = (\\d+)$"),
        QRegularExpression::MultilineOption);
    QStringList settings;
    int time = 0, interval = 0, probes = 0;
    // Each line like "net.ipv4.tcp_keepalive_time = 60" becomes "net.ipv4.tcp_keepalive_time=60"
    // for `sysctl -w`. Its number goes to the variable chosen by the middle capture, for example
    // time 60, intvl 10 and probes 6 give 60 + 10 × 6 = 120 seconds.
    for (auto it = line.globalMatch(QString::fromUtf8(script.readAll())); it.hasNext();) {
        const auto m = it.next();
        settings << m.captured(1) + QLatin1Char('=') + m.captured(3);
        (m.captured(2) == QLatin1String("time")    ? time
         : m.captured(2) == QLatin1String("intvl") ? interval
                                                   : probes) = m.captured(3).toInt();
    }
    *seconds = time + interval * probes;
    return settings;
}

} // namespace

// A workstation loses its link while its transaction holds rows: the server, probing the
// silent connection, ends it and frees the rows within about two minutes; meanwhile
// another user's store is told who holds them and from where.
TEST(VanishedClient, ItsLockedRowsAreFreeAgainWithinTwoMinutes) {
    if (qEnvironmentVariable("ZEMRAK_LONG_TESTS") != QLatin1String("1"))
        GTEST_SKIP() << "takes two minutes: run with ZEMRAK_LONG_TESTS=1 (CI: ctest -L long)";
    const QString password = qEnvironmentVariable("ZEMRAK_FB_SERVER_PASSWORD");
    if (password.isEmpty())
        GTEST_SKIP() << "the private server copies the system's security database: SYSDBA's "
                        "password there is needed (ZEMRAK_FB_SERVER_PASSWORD)";
    Network net;
    if (!net.error.isEmpty())
        GTEST_SKIP() << "no network namespaces and veth pairs here (root and CAP_NET_ADMIN "
                        "needed): "
                     << net.error.toStdString();
    int keepalive = 0;
    const QStringList settings = serverKeepalive(&keepalive);
    // Exactly three settings and a total of at most 120 s are required, so the two-minute bound
    // follows from the script's own values.
    ASSERT_EQ(settings.size(), 3) << "scripts/setup-firebird-server sets no keepalive";
    ASSERT_LE(keepalive, 120);
    // Applied inside the server namespace alone, as keepalive is kept per namespace.
    for (const QString& setting : settings)
        ASSERT_EQ(run(net.in(net.server, {QStringLiteral("sysctl"), QStringLiteral("-q"),
                                          QStringLiteral("-w"), setting})),
                  QString());

    QTemporaryDir folder;
    // Gives a port from 30000 to 49999 that depends on the pid, for example pid 1000 gives 30000 +
    // 13000 = 43000.
    const int port = 30000 + (getpid() * 13) % 20000;
    const QString script = QStringLiteral(ZEMRAK_PRIVATE_SERVER);
    const QString started = run(net.in(
        net.server, {QStringLiteral("env"), QStringLiteral("FIREBIRD_BIND_ADDRESS=0.0.0.0"), script,
                     QStringLiteral("start"), folder.path(), QString::number(port)}));
    if (!started.isEmpty())
        GTEST_SKIP() << "a Firebird server of the test's own does not start: "
                     << started.toStdString();
    // Its destructor stops the server at every exit from the test after the start, including an
    // `ASSERT` failure or a skip.
    struct Stop {
        QString script, folder;
        ~Stop() { run({script, QStringLiteral("stop"), folder, QStringLiteral("--now")}); }
    } stop{script, folder.path()};

    const QString host = QStringLiteral("%1/%2").arg(net.serverAddress).arg(port);
    TestDatabases dbs(TestDatabases::Server{host, QStringLiteral("SYSDBA"), password});
    // Drops the host and the one separator after it from the fact path, leaving the server-side
    // path. The workstation joins it to the server's other address.
    const QString path = dbs.factPath().mid(host.size() + 1);

    // The workstation's program holds the one row of NAST in an open transaction.
    QProcess station;
    const QStringList command = net.in(
        net.station, {QStringLiteral(ZEMRAK_SHARED_HELPER),
                      QStringLiteral("%1/%2:%3").arg(net.stationServerAddress).arg(port).arg(path),
                      QStringLiteral("SYSDBA"), password});
    station.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    station.start(command.first(), command.mid(1));
    // Waits up to 30 s for each wait on a whole line; if none comes it returns an empty string,
    // which fails the following comparison.
    const auto answer = [&] {
        while (!station.canReadLine() && station.waitForReadyRead(30000)) {
        }
        return QString::fromUtf8(station.readLine()).trimmed();
    };
    ASSERT_EQ(answer(), QStringLiteral("open"));
    // `hold` leaves the helper's transaction open, so the updated row stays locked by the
    // workstation.
    station.write("hold UPDATE NAST SET NAMEELM = NAMEELM\n");
    ASSERT_EQ(answer(), QStringLiteral("ok"));

    const int timeout = TransactionDescriptor::lockTimeout();
    // A lock timeout of one second makes the conflicting update fail quickly instead of waiting on
    // the held row.
    TransactionDescriptor::setLockTimeout(1);
    auto other = dbs.connect(0);
    const QString sql = QStringLiteral("UPDATE NAST SET NAMEELM = NAMEELM");
    try {
        exec(*other, sql);
        ADD_FAILURE() << "the held row was changed";
    } catch (const DbError& e) {
        // The conflict message must name the holding user and the workstation address as the
        // server sees it.
        EXPECT_TRUE(
            e.message().contains(QStringLiteral("Их держит пользователь SYSDBA, рабочее место %1")
                                     .arg(net.stationAddress)))
            << e.message().toStdString();
    }

    // The link goes dead, then the program: the server hears of neither.
    ASSERT_EQ(
        run(net.in(net.station, {QStringLiteral("ip"), QStringLiteral("link"),
                                 QStringLiteral("set"), net.stationLink, QStringLiteral("down")})),
        QString());
    // The link goes down first, so the kill sends nothing the server could hear.
    station.kill();
    station.waitForFinished(10000);

    QElapsedTimer clock;
    clock.start();
    bool free = false;
    // Tries the update every 2 s for up to 200 s. Any error other than a lock conflict ends the
    // test at once.
    while (!free && clock.elapsed() < 200000) {
        try {
            exec(*other, sql);
            free = true;
        } catch (const DbError& e) {
            ASSERT_NE(e.conflict(), DbError::Conflict::None) << e.message().toStdString();
            QThread::sleep(2);
        }
    }
    TransactionDescriptor::setLockTimeout(timeout);
    EXPECT_TRUE(free) << "the row is still held after " << clock.elapsed() / 1000 << " s";
    // The server's probes take keepalive seconds; the waits between tries a few more.
    EXPECT_LT(clock.elapsed(), (keepalive + 30) * 1000);
    // Prints the measured time so that runs show how close it came to the bound.
    std::printf("the row was free again after %lld s\n", clock.elapsed() / 1000);
}
