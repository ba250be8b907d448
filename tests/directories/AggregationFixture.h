/*
 * Shared setup for the directory tests. FactInstance is one program instance whose dm opens the
 * fact and tab databases and registers itself, with a ScriptedPrompter recording every box it
 * shows. FactTest builds fresh TestDatabases for each test, with demo content unless a subclass
 * passes false. It then opens a separate connection m_fact for the tests' own SQL, and then one
 * FactInstance. TearDown frees them in reverse order, so the instance rolls back and unregisters
 * while the databases still exist. schema() renders the system tables' view of ELM, FD_OPERAGR and
 * FD_DOLGAGR as sorted text lines, so tests can compare layouts as strings.
 */
#pragma once

#include "core/db/DbError.h"
#include "support/DbTestHelpers.h"
#include "outline/OutlineState.h"
#include "support/ScriptedPrompter.h"
#include "core/db/TdmMSSQL.h"
#include "support/TestDatabases.h"

#include <gtest/gtest.h>

#include <memory>

// One running program on the fact database, registered as an instance.
struct FactInstance {
    // Both databases get their parameters before either is opened, and registration comes after
    // both opens, so it runs on live connections.
    explicit FactInstance(const TestDatabases& dbs) {
        dm.dbMain.setParams(dbs.factPath(), TestDatabases::user(), TestDatabases::password());
        dm.dbTab.setParams(dbs.tabPath(), TestDatabases::user(), TestDatabases::password());
        dm.dbMain.open();
        dm.dbTab.open();
        dm.registerInstance();
    }
    // Whatever dbMain still has open is rolled back first, so unregistering does not run with a
    // test's transaction still pending.
    ~FactInstance() {
        RollbackQuietly(dm.dbMain);
        dm.unregisterInstance();
    }
    // The boxes and questions shown, without the file dialogs.
    QStringList messages() const {
        // File dialogs are skipped, so a test that scripted file names can still expect an empty
        // list when nothing was reported.
        QStringList texts;
        for (const ScriptedPrompter::Shown& s : prompter.shown())
            if (s.kind == ScriptedPrompter::Kind::Message ||
                s.kind == ScriptedPrompter::Kind::Question)
                texts << s.text;
        return texts;
    }

    // prompter is declared before dm, so it is constructed first and destroyed after dm, which is
    // built on it.
    ScriptedPrompter prompter;
    TdmMSSQL dm{prompter};
    OutlineState state;
};

// Fresh databases per test (the tests change the schema and the directories).
class FactTest : public ::testing::Test {
protected:
    explicit FactTest(bool demo = true) : m_demo(demo) {}
    void SetUp() override {
        m_dbs = std::make_unique<TestDatabases>(m_demo);
        m_fact = m_dbs->connect(0);
        m_a = std::make_unique<FactInstance>(*m_dbs);
    }
    void TearDown() override {
        m_a.reset();
        m_fact.reset();
        m_dbs.reset();
    }
    QVariant scalar(const QString& sql, dbtest::Params params = {}) {
        return dbtest::scalar(*m_fact, sql, params);
    }
    QVariantList column(const QString& sql, dbtest::Params params = {}) {
        return dbtest::column(*m_fact, sql, params);
    }
    void exec(const QString& sql, dbtest::Params params = {}) {
        dbtest::exec(*m_fact, sql, params);
    }
    // Reads the first value of the result as an int; it is used with SELECT COUNT(*).
    int count(const QString& sql) { return scalar(sql).toInt(); }
    // Everything the schema says about the tables a new directory touches:
    // columns with type and nullability, indexes with their segments, references.
    QString schema() {
        QStringList lines;
        // Lines read TABLE.FIELD, then the field type code, then the null flag; COALESCE makes an
        // unset flag print 0.
        for (const QVariant& v : column(QStringLiteral(
                 "SELECT TRIM(RF.RDB$RELATION_NAME) || '.' || TRIM(RF.RDB$FIELD_NAME) || ' ' || "
                 "F.RDB$FIELD_TYPE || ' ' || COALESCE(RF.RDB$NULL_FLAG, 0) FROM "
                 "RDB$RELATION_FIELDS "
                 "RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE "
                 "RF.RDB$RELATION_NAME IN ('ELM', 'FD_OPERAGR', 'FD_DOLGAGR') ORDER BY 1")))
            lines << v.toString();
        // There is one line per index segment, in segment order, so a key reads as consecutive
        // lines such as 'INDFDOAGR 1 KOD1'. An index with no segment row prints 'expr'.
        for (const QVariant& v : column(QStringLiteral(
                 "SELECT TRIM(I.RDB$INDEX_NAME) || ' ' || COALESCE(I.RDB$UNIQUE_FLAG, 0) || ' ' || "
                 "COALESCE(TRIM(S.RDB$FIELD_NAME), 'expr') FROM RDB$INDICES I LEFT JOIN "
                 "RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME WHERE "
                 "I.RDB$RELATION_NAME IN ('ELM', 'FD_OPERAGR', 'FD_DOLGAGR') ORDER BY "
                 "I.RDB$INDEX_NAME, "
                 "S.RDB$FIELD_POSITION")))
            lines << v.toString();
        for (const QVariant& v : column(QStringLiteral(
                 "SELECT 'REF ' || TRIM(RDB$CONSTRAINT_NAME) || ' ' || TRIM(RDB$UPDATE_RULE) || ' "
                 "' || "
                 "TRIM(RDB$DELETE_RULE) FROM RDB$REF_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME "
                 "STARTING WITH 'INTEGELM' ORDER BY 1")))
            lines << v.toString();
        return lines.join(QLatin1Char('\n'));
    }

    bool m_demo;
    std::unique_ptr<TestDatabases> m_dbs;
    std::unique_ptr<DbConnection> m_fact;
    std::unique_ptr<FactInstance> m_a;
};
