/*
 * Runs each reader from MutationReaders in a runner process of its own and judges it only from
 * that process's standard output. The last case line names the case in progress, taken-damaged
 * lines list accepted damage, and the done line carries the slowest time and peak memory. A hang,
 * crash, nonzero exit or accepted damage fails the reader's test. So do time or, outside sanitized
 * builds, memory above the limits.
 */
#include "mutation/MutationReaders.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// A few hundred cases per reader in the ordinary run; ZEMRAK_MUTATION_CASES asks for more.
int caseCount() {
    bool ok = false;
    // A missing, non-numeric, zero or negative value falls back to 300.
    const int n = qEnvironmentVariableIntValue("ZEMRAK_MUTATION_CASES", &ok);
    return ok && n > 0 ? n : 300;
}

// Limit on the slowest single case. Six times this, 30000 ms, without output counts as a hang.
constexpr qint64 kCaseMillis = 5000;
// 300 MiB, compared with the peak resident size that the runner reports in kilobytes.
constexpr long kPeakKb = 300 * 1024;

// Runs the reader's cases in a process of their own and checks how every case ended.
void runReader(const QString& name) {
    QProcess runner;
    // The runner's stderr passes straight through, so stdout carries only the lines parsed here.
    runner.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Without a FIRST argument the cases start at 0.
    runner.start(QStringLiteral(ZEMRAK_MUTATION_RUNNER), {name, QString::number(caseCount())});
    ASSERT_TRUE(runner.waitForStarted());
    QString lastCase, summary;
    QStringList takenDamaged;
    bool hung = false;
    // Keeps reading after the process exits while buffered lines remain, so the done line is not
    // lost.
    while (runner.state() != QProcess::NotRunning || runner.canReadLine()) {
        // The runner prints a case line before each read, so long silence means one case is stuck.
        if (!runner.canReadLine() && !runner.waitForReadyRead(6 * kCaseMillis)) {
            if (runner.state() == QProcess::NotRunning)
                break;
            hung = true;
            runner.kill();
            runner.waitForFinished();
            break;
        }
        while (runner.canReadLine()) {
            const QString line = QString::fromUtf8(runner.readLine()).trimmed();
            if (line.startsWith(QLatin1String("case ")))
                lastCase = line;
            else if (line.startsWith(QLatin1String("taken-damaged ")))
                takenDamaged << line;
            else if (line.startsWith(QLatin1String("done ")))
                summary = line;
        }
    }
    runner.waitForFinished();
    ASSERT_FALSE(hung) << "no answer for " << 6 * kCaseMillis << " ms after "
                       << qPrintable(lastCase);
    ASSERT_EQ(runner.exitStatus(), QProcess::NormalExit) << "crashed in " << qPrintable(lastCase);
    ASSERT_EQ(runner.exitCode(), 0) << "failed in " << qPrintable(lastCase);
    EXPECT_TRUE(takenDamaged.isEmpty()) << qPrintable(takenDamaged.join(u'\n'));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("slowest_ms=(\\d+) slowest_case=(-?\\d+) peak_kb=(\\d+)"))
            .match(summary);
    ASSERT_TRUE(m.hasMatch()) << qPrintable(summary);
    // Only the slowest case is held to the limit and named.
    EXPECT_LE(m.captured(1).toLongLong(), kCaseMillis) << "case " << qPrintable(m.captured(2));
#ifndef ZEMRAK_SANITIZED
    // The sanitizer's own shadow memory and quarantine are not the reader's.
    EXPECT_LE(m.captured(3).toLong(), kPeakKb);
#endif
}

} // namespace

// One process per reader, so a crash names its reader and case.
class DamagedFiles : public testing::TestWithParam<std::string> {};

TEST_P(DamagedFiles, EveryCaseEndsWithinBounds) {
    runReader(QString::fromStdString(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Readers, DamagedFiles, testing::ValuesIn([] {
                             std::vector<std::string> names;
                             for (const MutationReader& r : MutationReaders())
                                 names.push_back(r.name.toStdString());
                             return names;
                         }()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             // gtest test names allow only letters, digits and underscores, so
                             // dashes become underscores.
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });
