/*
 * Runs the zemrak-dbf tool as a separate process on the demo databases. The commands export a
 * rubric's indicators to a DBF file, list that file and import it back, and the tool refuses bad
 * input with an exit code and a message. SetUp keeps a connection to the fact database for direct
 * queries and writes the configuration file that each command receives through --ini.
 */
#include "support/DbTestHelpers.h"
#include "dbf/DbfTable.h"
#include "support/TestDatabases.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

class ZemrakDbf : public ::testing::Test {
protected:
    ZemrakDbf() : m_dbs(true) {}
    void SetUp() override {
        m_fact = m_dbs.connect(0);
        m_ini = m_dbs.writeConfig();
    }
    // Waits up to two minutes and keeps stdout and stderr for the checks. A crash returns -1,
    // which no expected exit code matches.
    int run(const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral(ZEMRAK_DBF), args);
        EXPECT_TRUE(p.waitForFinished(120000));
        m_out = QString::fromUtf8(p.readAllStandardOutput());
        m_err = QString::fromUtf8(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    QString path(const char* name) const {
        return m_dbs.folder() + QLatin1Char('/') + QString::fromLatin1(name);
    }

    TestDatabases m_dbs;
    std::unique_ptr<DbConnection> m_fact;
    QString m_ini;
    QString m_out, m_err;
};

} // namespace

TEST_F(ZemrakDbf, ExportsShowsAndImportsARubric) {
    const QString file = path("R2.DBF");
    ASSERT_EQ(run({QStringLiteral("export-rubric"), QStringLiteral("--ini"), m_ini,
                   QStringLiteral("--rubric"), QStringLiteral("2"), file}),
              0)
        << m_err.toStdString();
    ASSERT_EQ(run({QStringLiteral("show"), file}), 0);
    const QStringList lines = m_out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The output is one summary line, four field descriptions and five records. So lines[2] is the
    // second field, lines[5] the first record, and record fields are separated by " | ".
    ASSERT_EQ(lines.size(), 1 + 4 + 5);
    EXPECT_EQ(lines[0], QStringLiteral("Записей: 5 (удалено 0)"));
    EXPECT_EQ(lines[2], QStringLiteral("KodElmt;N;8;0"));
    EXPECT_EQ(lines[5], QStringLiteral("Коечный фонд по профилям |  |  | "));
    EXPECT_EQ(lines[6], QStringLiteral("Терапевтические койки | 6 | К11 | коек"));

    // A key that is no number is named as such.
    EXPECT_EQ(run({QStringLiteral("export-rubric"), QStringLiteral("--ini"), m_ini,
                   QStringLiteral("--rubric"), QStringLiteral("abc"), path("X.DBF")}),
              2);
    // An argument error gives exit code 2, which sets it apart from the 1 of a refused file.
    EXPECT_TRUE(m_err.contains(
        QStringLiteral("--rubric: ключ раздела должен быть целым числом, а не \"abc\"")))
        << m_err.toStdString();

    // Without --force an existing file stays.
    EXPECT_EQ(run({QStringLiteral("export-rubric"), QStringLiteral("--ini"), m_ini,
                   QStringLiteral("--rubric"), QStringLiteral("3"), file}),
              1);
    // Listing the file again still shows rubric 2's indicators, so the refused export of rubric 3
    // left the file as it was.
    ASSERT_EQ(run({QStringLiteral("show"), file}), 0);
    EXPECT_TRUE(m_out.contains(QStringLiteral("Терапевтические койки")));

    // Import gives new indicator codes after the current maximum. With a maximum of 40 the checked
    // indicator gets 41, right-aligned in 11 characters after its name and number in the protocol.
    const int before =
        dbtest::scalar(*m_fact, QStringLiteral("SELECT MAX(KODELMT) FROM POK")).toInt();
    ASSERT_EQ(run({QStringLiteral("import-rubric"), QStringLiteral("--ini"), m_ini, file}), 0)
        << m_err.toStdString();
    EXPECT_TRUE(m_out.startsWith(QStringLiteral("Протокол импорта показателей\n")));
    EXPECT_TRUE(m_out.contains(QStringLiteral("Терапевтические койки                       6") +
                               QString::number(before + 1).rightJustified(11)));
    EXPECT_TRUE(m_out.contains(QStringLiteral("Раздел 7: Коечный фонд по профилям")));
}

TEST_F(ZemrakDbf, ADamagedFileIsRefusedInWords) {
    const QString file = path("BAD.DBF");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("\x03\x7e\x0c\x09", 4));
    f.close();
    // A file shorter than a 32-byte header is refused with exit code 1 and the reason in words.
    EXPECT_EQ(run({QStringLiteral("show"), file}), 1);
    EXPECT_TRUE(m_err.contains(QStringLiteral("повреждён: заголовок короче 32 байт")));
}
