/*
 * Builds a test harness that runs one copy of the indicators directory against demo databases and
 * drives it as a user would. PokInstance wires an outline engine, a row set over the quPOK query,
 * element operations and the controller. It then opens both connections, registers itself, sets
 * the grid columns, captures protocol output into two strings and builds the outline.
 * IndicatorsTest gives each test fresh databases, a separate connection for checking results, and
 * one PokInstance, and tears them down in reverse order.
 */
#pragma once

#include "support/DbTestHelpers.h"
#include "outline/ElementOperations.h"
#include "outline/ElementRowSet.h"
#include "directories/IndicatorsController.h"
#include "support/ScriptedPrompter.h"
#include "core/db/TdmMSSQL.h"
#include "support/TestDatabases.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// One running program with the indicators directory open.
struct PokInstance {
    // Members are initialised in declaration order, not initializer-list order. prompter, dm,
    // state and tree are declared above engine, so they exist before being passed in; moving those
    // fields below engine would hand it unconstructed objects.
    explicit PokInstance(const TestDatabases& dbs)
        : engine(dm, OutlineDescriptor::Rubrics(), tree, prompter, state),
          rows(dm.query(QStringLiteral("quPOK"))),
          elements(dm, IndicatorsController::Descriptor(TestDatabases::user()), rows, prompter,
                   state),
          controller(dm, prompter, engine, elements) {
        dm.dbMain.setParams(dbs.factPath(), TestDatabases::user(), TestDatabases::password());
        dm.dbTab.setParams(dbs.tabPath(), TestDatabases::user(), TestDatabases::password());
        dm.dbMain.open();
        dm.dbTab.open();
        dm.registerInstance();
        // The catalogue is chosen before BuildOutline runs at the end of the constructor.
        state.currentCatalogue = OutlineState::Catalogue::Rubrics;
        rows.setColumns({{QStringLiteral("NameFolder"), QStringLiteral("Наименование")},
                         {QStringLiteral("KodAlt"), QStringLiteral("Альт.код")},
                         {QStringLiteral("Eiz"), QStringLiteral("Ед.изм.")},
                         {QStringLiteral("KodElmt"), QStringLiteral("Внутр.код")}});
        controller.attachGridEditing();
        // Keeps only the latest protocol; each call overwrites both strings.
        controller.setProtocolShower([this](const QString& caption, const QString& text) {
            protocolCaption = caption;
            protocolText = text;
        });
        engine.BuildOutline();
    }
    // Undoes the constructor in reverse: the main connection is rolled back through
    // RollbackQuietly before the instance is unregistered.
    ~PokInstance() {
        RollbackQuietly(dm.dbMain);
        dm.unregisterInstance();
    }
    // Selects a rubric by key and opens its indicators.
    bool open(int rubric) { return engine.selectKey(rubric) && controller.openRubric(); }
    // Types a value into the grid as the user does.
    bool type(int row, const char* field, const QVariant& value) {
        // Fields are matched case-insensitively, so "kodalt" finds KodAlt; a later match would win
        // over an earlier one. If nothing matches, -1 is passed on as the column.
        int column = -1;
        for (int c = 0; c < rows.columns().size(); ++c)
            if (rows.columns()[c].field.compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
                column = c;
        return rows.setData(rows.index(row, column), value, Qt::EditRole);
    }

    // The boxes and questions shown, without the file dialogs.
    QStringList messages() const {
        QStringList texts;
        // Keeps the prompter's order and drops every kind other than Message and Question.
        for (const ScriptedPrompter::Shown& s : prompter.shown())
            if (s.kind == ScriptedPrompter::Kind::Message ||
                s.kind == ScriptedPrompter::Kind::Question)
                texts << s.text;
        return texts;
    }

    ScriptedPrompter prompter;
    TdmMSSQL dm{prompter};
    OutlineState state;
    OutlineTree tree;
    OutlineEngine<int> engine;
    ElementRowSet rows;
    ElementOperations elements;
    IndicatorsController controller;
    QString protocolCaption;
    QString protocolText;
};

// Fresh demo databases per test (the tests change the directory).
class IndicatorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A second connection, separate from the instance's own, is used by scalar to read results
        // straight from the database.
        m_dbs = std::make_unique<TestDatabases>(true);
        m_fact = m_dbs->connect(0);
        m_a = std::make_unique<PokInstance>(*m_dbs);
    }
    void TearDown() override {
        // The instance goes first so its rollback and unregistering run while the databases still
        // exist.
        m_a.reset();
        m_fact.reset();
        m_dbs.reset();
    }
    QVariant scalar(const QString& sql, dbtest::Params params = {}) {
        const QVariantList values = dbtest::column(*m_fact, sql, params);
        // With no rows this yields a null QVariant, so toInt gives 0.
        return values.isEmpty() ? QVariant() : values.first();
    }
    int generator() {
        // GEN_ID with step 0 reads the generator's current value without advancing it.
        return scalar(QStringLiteral("SELECT GEN_ID(GET_KOD_POK, 0) FROM RDB$DATABASE")).toInt();
    }
    int maxCode() { return scalar(QStringLiteral("SELECT MAX(KODELMT) FROM POK")).toInt(); }
    // Paths point inside a temporary directory that is removed together with the fixture.
    QString file(const char* name) { return m_files.filePath(QString::fromLatin1(name)); }

    std::unique_ptr<TestDatabases> m_dbs;
    std::unique_ptr<DbConnection> m_fact;
    std::unique_ptr<PokInstance> m_a;
    QTemporaryDir m_files;
};
