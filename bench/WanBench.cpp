// The program over a slow link: the commands of a district office run through a relay
// that holds every byte 20 ms each way (a 40 ms round trip) between them and the
// Firebird server (ZEMRAK_FB_SERVER, password in ZEMRAK_FB_SERVER_PASSWORD). For each
// action it prints the round trips and the time, on the demo tables and on tables ten
// times larger (sheets x rows). Ceilings, all from the same run:
//  - round trips of the demo tables: a third of what the same actions took before
//    statements were kept and batched; start-up 20 and opening a table 8 beyond the
//    round trips of the two connections themselves;
//  - round trips of the larger tables: 1.5 times the demo table's;
//  - time: the same action run straight on the server plus the ceiling's round trips at
//    40 ms each; opening table 1 with wire compression against opening it without.
// Exits non-zero when an action fails; the figures themselves only report.
#include "core/AppContext.h"
#include "BenchPrompter.h"
#include "BenchSupport.h"
#include "core/db/DbConnection.h"
#include "core/db/DbConnectionOptions.h"
#include "core/db/DbStatement.h"
#include "core/db/DbTransaction.h"
#include "DelayProxy.h"
#include "exchange/DemoTables.h"
#include "table/TableDocument.h"
#include "table/TableLayout.h"
#include "core/db/TdmMSSQL.h"
#include "support/TestDatabases.h"
#include "catalogue/TfmKisMain0.h"
#include "core/ZemrakConfig.h"
#include "book/model/Workbook.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>

using namespace TableLayout;

namespace {

constexpr int kDelayMs = 20;
constexpr uint16_t kServerPort = 3050;
const QString kCollection = QStringLiteral("Сеть и коечный фонд"); // holds table 1
const QString kTable = QStringLiteral("Коечный фонд учреждений");  // table 1

// Round trips of each action before this work, on the demo tables.
const std::map<QString, int> kBefore = {{QStringLiteral("connect"), 16},
                                        {QStringLiteral("startup"), 45},
                                        {QStringLiteral("open_collection"), 9},
                                        {QStringLiteral("open_table"), 31},
                                        {QStringLiteral("fill"), 60},
                                        {QStringLiteral("fill_save"), 75},
                                        {QStringLiteral("store"), 102},
                                        {QStringLiteral("collect"), 42},
                                        {QStringLiteral("pdf"), 33}};
const QStringList kOrder = {
    QStringLiteral("connect"),    QStringLiteral("startup"), QStringLiteral("open_collection"),
    QStringLiteral("open_table"), QStringLiteral("fill"),    QStringLiteral("fill_save"),
    QStringLiteral("store"),      QStringLiteral("collect"), QStringLiteral("pdf")};

struct Figure {
    long trips = 0;
    double ms = 0;
    bool ok = false;
    long long bytes = 0;
};

// The tables measured: 1 (territories x indicators, 13 periods) and 4 (institutions x
// indicators, 11 periods), every body cell holding a number so that a store writes them
// all. The larger set has ten times the sheets x rows of each.
struct TableSet {
    bool large = false;
    void build(int kod, Workbook& book) const {
        using DemoTables::Named;
        const auto numbered = [](int from, int to, const QString& name) {
            QList<Named> list;
            for (int k = from; k <= to; ++k)
                list.append({k, name.arg(k)});
            return list;
        };
        const auto indicators = [] {
            QList<DemoTables::Indicator> list;
            for (int k = 1; k <= 20; ++k)
                list.append({k, QString(), QStringLiteral("Показатель %1").arg(k)});
            return list;
        };
        if (kod == 1 && !large)
            DemoTables::buildTerritoryTable(book);
        else if (kod == 1)
            DemoTables::buildIdentified(book, indicators(), {2022, 2023, 2024, 2025},
                                        numbered(1, 8, QStringLiteral("Территория %1")), 1);
        else if (!large)
            DemoTables::buildObjectTable(book);
        else
            DemoTables::buildIdentified(book, indicators(), {2024, 2025},
                                        numbered(1, 6, QStringLiteral("Учреждение %1")),
                                        kObjectsDirectoryType);
        const int sheets = book.sheetCount() - 2;
        book.beginUpdate();
        for (int s = 1; s <= sheets; ++s)
            for (int r = kFirstHeaderRow + 1; book.sheet(s).type(r, kSideCol) != 0; ++r)
                for (int c = kFirstDataCol; book.sheet(s).type(kFirstHeaderRow, c) != 0; ++c)
                    book.setNumber(s, r, c, s * 10000 + (r - kFirstHeaderRow) * 100 + c);
        book.endUpdate();
        book.setModified(false);
    }
};

// A Zemrak.INI in its own folder pointing at both databases, straight or through the relay.
QString writeIni(const QString& folder, const TestDatabases& dbs, const QString& host) {
    const auto through = [&](const QString& path) {
        return host + path.mid(path.indexOf(QLatin1Char(':')));
    };
    QString error;
    if (!ZemrakConfig(ZemrakConfig::pathIn(folder))
             .save(
                 {{DatabaseTag::Main, through(dbs.factPath()), dbs.ownerUser(),
                   dbs.ownerPassword()},
                  {DatabaseTag::Tab, through(dbs.tabPath()), dbs.ownerUser(), dbs.ownerPassword()}},
                 &error))
        std::fprintf(stderr, "%s\n", qPrintable(error));
    return ZemrakConfig::pathIn(folder);
}

// Tables 1 and 4 written into the table database, their numbers stored into the funds.
bool prepare(const TestDatabases& dbs, const TableSet& set, const QString& ini,
             const std::function<bool(const QStringList&, const QString&, int)>& batch) {
    BenchPrompter prompter(Answer::Yes);
    TdmMSSQL dm(prompter);
    dm.SetConnectionParams(dm.dbMain, dbs.factPath(), dbs.ownerPassword(), dbs.ownerUser());
    dm.SetConnectionParams(dm.dbTab, dbs.tabPath(), dbs.ownerPassword(), dbs.ownerUser());
    dm.dbMain.open();
    dm.dbTab.open();
    if (set.large)
        RunInTransaction(dm.dbMain, [&] {
            DbStatement& st = dm.dbMain.statement(QStringLiteral("bench_agr"));
            st.setSql(QStringLiteral("INSERT INTO AGR (KODFOLDER, NUMAGR, NAMEFOLDER, NPP, NLEVEL) "
                                     "VALUES (:K, 1, :N, :P, 2)"));
            for (int k = 5; k <= 8; ++k) {
                st.setParam(QStringLiteral("K"), k);
                st.setParam(QStringLiteral("N"), QStringLiteral("Территория %1").arg(k));
                st.setParam(QStringLiteral("P"), k * 100);
                st.execute();
            }
        });
    DbStatement& q = dm.dbTab.statement(QStringLiteral("bench_tables"));
    q.setSql(QStringLiteral("UPDATE CAT SET TABF1 = :B WHERE KODELMT = :K"));
    for (int kod : {1, 4}) {
        Workbook book;
        set.build(kod, book);
        q.setParam(QStringLiteral("B"), TableDocument::workbookBytes(book));
        q.setParam(QStringLiteral("K"), kod);
        RunInTransaction(dm.dbTab, [&] { q.execute(); });
    }
    DemoTables::write(dm);
    dm.dbMain.close();
    dm.dbTab.close();
    return batch({QStringLiteral("store"), QStringLiteral("--table"), QStringLiteral("1")}, ini,
                 0) &&
           batch({QStringLiteral("store"), QStringLiteral("--table"), QStringLiteral("4")}, ini, 0);
}

// The start-up of the program to the collections window, the collection of table 1
// opened, table 1 opened in the editor: as the program does them, in this process.
class Desktop {
public:
    explicit Desktop(const QString& folder) { AppContext::setProgramFolder(folder); }
    ~Desktop() {
        m_window.reset();
        m_dm.reset();
    }
    bool start() {
        m_dm = std::make_unique<TdmMSSQL>(m_prompter);
        m_dm->create();
        m_window = std::make_unique<TfmKisMain0>(*m_dm, m_prompter);
        if (!m_window->connectDatabases())
            return false;
        m_window->show();
        QApplication::processEvents();
        return m_prompter.shown == 0;
    }
    bool openCollection() {
        auto* tree = m_window->findChild<QTreeWidget*>(QStringLiteral("trvMaster"));
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->text(0) == kCollection) {
                tree->setCurrentItem(*it);
                emit tree->itemDoubleClicked(*it, 0);
                QApplication::processEvents();
                return m_prompter.shown == 0;
            }
        std::fprintf(stderr, "no collection \"%s\" in the tree\n", qPrintable(kCollection));
        return false;
    }
    // The editor runs modal: the clock stops when it is up, before it is closed again.
    bool openTable(const std::function<void()>& opened) {
        auto* grid = m_window->findChild<QAbstractItemView*>(QStringLiteral("dgSlave"));
        QAbstractItemModel* model = grid ? grid->model() : nullptr;
        for (int r = 0; model && r < model->rowCount(); ++r)
            for (int c = 0; c < model->columnCount(); ++c)
                if (model->index(r, c).data().toString() == kTable) {
                    grid->setCurrentIndex(model->index(r, c));
                    bool shown = false;
                    QTimer closer;
                    QObject::connect(&closer, &QTimer::timeout, [&] {
                        if (QWidget* editor = QApplication::activeModalWidget()) {
                            opened();
                            shown = true;
                            editor->close();
                        }
                    });
                    closer.start(1);
                    emit grid->doubleClicked(model->index(r, c));
                    return shown && m_prompter.shown == 0;
                }
        std::fprintf(stderr, "no table \"%s\" in the collection\n", qPrintable(kTable));
        return false;
    }

private:
    BenchPrompter m_prompter{Answer::Cancel};
    std::unique_ptr<TdmMSSQL> m_dm;
    std::unique_ptr<TfmKisMain0> m_window;
};

class Run {
public:
    Run(const TestDatabases& dbs, DelayProxy* proxy) : m_proxy(proxy) {
        const QString host =
            proxy ? QStringLiteral("127.0.0.1/%1").arg(proxy->port()) : QStringLiteral("127.0.0.1");
        m_ini = writeIni(m_folder.path(), dbs, host);
        m_pdf = QDir(m_folder.path()).filePath(QStringLiteral("table.pdf"));
    }
    const QString& ini() const { return m_ini; }

    // zemrak-batch with the arguments, expected to end with the exit code.
    static bool batch(const QStringList& arguments, const QString& ini, int expected) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        // A trace of the relay is laid beside the tool's own.
        if (env.contains(QStringLiteral("ZEMRAK_WAN_TRACE")))
            p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/zemrak-batch"),
                arguments + QStringList{QStringLiteral("--ini"), ini});
        p.closeWriteChannel();
        if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit ||
            p.exitCode() != expected) {
            std::fprintf(stderr, "zemrak-batch %s: exit %d\n%s%s\n",
                         qPrintable(arguments.join(' ')), p.exitCode(),
                         p.readAllStandardOutput().constData(),
                         p.readAllStandardError().constData());
            return false;
        }
        return true;
    }

    // The start-up and the opening of table 1 alone (for wire compression).
    Figure openTable() {
        Desktop desktop(m_folder.path());
        Figure opened;
        const bool ok = desktop.start() && desktop.openCollection();
        opened.ok =
            measure([&] { return desktop.openTable([&] { opened = snapshot(); }); }).ok && ok;
        return opened;
    }

    std::map<QString, Figure> all() {
        std::map<QString, Figure> f;
        const QString one = QStringLiteral("1");
        f[QStringLiteral("connect")] = batchFigure(
            {QStringLiteral("fill"), QStringLiteral("--table"), QStringLiteral("99999")}, 1);
        {
            Desktop desktop(m_folder.path());
            f[QStringLiteral("startup")] = measure([&] { return desktop.start(); });
            f[QStringLiteral("open_collection")] =
                measure([&] { return desktop.openCollection(); });
            Figure opened;
            opened.ok = measure([&] { return desktop.openTable([&] { opened = snapshot(); }); }).ok;
            f[QStringLiteral("open_table")] = opened;
        }
        f[QStringLiteral("fill")] =
            batchFigure({QStringLiteral("fill"), QStringLiteral("--table"), one}, 0);
        f[QStringLiteral("fill_save")] =
            batchFigure({QStringLiteral("fill"), QStringLiteral("--table"), one,
                         QStringLiteral("--save"), QStringLiteral("--force")},
                        0);
        f[QStringLiteral("store")] =
            batchFigure({QStringLiteral("store"), QStringLiteral("--table"), one}, 0);
        f[QStringLiteral("collect")] = batchFigure(
            {QStringLiteral("collect"), QStringLiteral("--table"), QStringLiteral("4")}, 0);
        f[QStringLiteral("pdf")] = batchFigure(
            {QStringLiteral("pdf"), QStringLiteral("--table"), one, QStringLiteral("--out"), m_pdf},
            0);
        return f;
    }

    // Both connections opened and closed: the round trips of the connection itself.
    Figure connections(const TestDatabases& dbs) {
        return measure([&] {
            const auto through = [&](const QString& path) {
                return QStringLiteral("127.0.0.1/%1").arg(m_proxy->port()) +
                       path.mid(path.indexOf(QLatin1Char(':')));
            };
            for (const QString& path : {dbs.factPath(), dbs.tabPath()}) {
                DbConnection c(QStringLiteral("bench"), 0);
                c.setParams(through(path), dbs.ownerUser(), dbs.ownerPassword());
                c.open();
                c.close();
            }
            return true;
        });
    }

private:
    Figure snapshot() const {
        return {m_proxy ? m_proxy->roundTrips() : 0, m_clock.nsecsElapsed() / 1e6, true,
                m_proxy ? m_proxy->bytes() : 0};
    }
    Figure measure(const std::function<bool()>& work) {
        if (m_proxy)
            m_proxy->reset();
        m_clock.restart();
        bool ok = false;
        try {
            ok = work();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
        }
        Figure f = snapshot();
        f.ok = ok;
        return f;
    }
    Figure batchFigure(const QStringList& arguments, int expected) {
        return measure([&] { return batch(arguments, m_ini, expected); });
    }

    DelayProxy* m_proxy;
    QTemporaryDir m_folder;
    QString m_ini;
    QString m_pdf;
    QElapsedTimer m_clock;
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const auto server = TestDatabases::givenServer();
    if (!server) {
        std::fprintf(stderr, "no Firebird server given (ZEMRAK_FB_SERVER): nothing measured\n");
        return 0;
    }
    int failed = 0;
    std::map<QString, Figure> demo;
    long connection = 0;
    for (const bool large : {false, true}) {
        TestDatabases dbs(*server, true);
        const TableSet set{large};
        Run straight(dbs, nullptr);
        if (!prepare(dbs, set, straight.ini(), &Run::batch)) {
            std::fprintf(stderr, "the tables could not be prepared\n");
            return 1;
        }
        DelayProxy proxy(kServerPort, kDelayMs);
        Run slow(dbs, &proxy);
        if (!large) {
            connection = slow.connections(dbs).trips;
            // Where a VPN already encrypts the line, the wire may be left unencrypted.
            DbConnectionOptions::setWireCrypt(false);
            const Figure plain = slow.connections(dbs);
            DbConnectionOptions::setWireCrypt(true);
            if (plain.ok)
                std::printf("# the two connections without wire encryption: %ld round trips\n",
                            plain.trips);
            else
                std::printf("# the server refuses connections without wire encryption "
                            "(its WireCrypt = Required)\n");
        }
        // In turns, so that both meet the same load; the straight run's time is the base.
        const std::map<QString, Figure> local = straight.all();
        const std::map<QString, Figure> wan = slow.all();
        if (!large) {
            demo = wan;
            std::printf("# the two connections alone: %ld round trips\n", connection);
            // Wire compression asked for by the program's connections: the table's
            // workbook is the largest thing read.
            DbConnectionOptions::setWireCompression(true);
            const Figure packed = slow.openTable();
            DbConnectionOptions::setWireCompression(false);
            const Figure& plain = wan.at(QStringLiteral("open_table"));
            std::printf("# opening table 1: %lld bytes over the wire, %lld with compression\n",
                        plain.bytes, packed.bytes);
            if (!packed.ok)
                ++failed;
            report("wan_open_table_compressed_ms", packed.ms, "ms", plain.ms);
        }
        for (const QString& action : kOrder) {
            const Figure& f = wan.at(action);
            if (!f.ok || !local.at(action).ok) {
                std::fprintf(stderr, "%s%s failed\n", qPrintable(action), large ? " (x10)" : "");
                ++failed;
            }
            double trips = kBefore.at(action) / 3.0;
            if (large)
                trips = 1.5 * demo.at(action).trips;
            else if (action == QLatin1String("startup"))
                trips = connection + 20;
            else if (action == QLatin1String("open_table"))
                trips = 8;
            const std::string name = "wan_" + action.toStdString() + (large ? "_x10" : "");
            report(name + "_round_trips", double(f.trips), "", trips);
            report(name + "_ms", f.ms, "ms", local.at(action).ms + trips * 2 * kDelayMs);
        }
    }
    return failed == 0 ? 0 : 1;
}
