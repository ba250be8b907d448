// Every way into a table against every rule that guards one. Each cell says whether the
// door lets the user through or refuses, and with which words: the editor's commands,
// the collections window, copy and paste, each command of zemrak-batch and zemrak-dbf
// (the real executables), all on the demo databases, as the administrator and as users
// given each level of rights.
#include "outline/OutlineTestSupport.h"

#include "catalogue/CollectionsController.h"
#include "catalogue/CopyPasteController.h"
#include "core/db/DbError.h"
#include "dbf/DbfTable.h"
#include "exchange/DemoTables.h"
#include "outline/ElementOperations.h"
#include "outline/ElementRowSet.h"
#include "medstat/MedstatTemplates.h"
#include "table/TableDocument.h"
#include "table/TableRef.h"
#include "core/db/UserRights.h"
#include "core/ZemrakConfig.h"
#include "book/model/Workbook.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

using namespace dbtest;

namespace {

// The demo's "Посещения по месяцам" in the collection "Кадры и посещения".
constexpr int kTable = 4, kCollection = 3;

// walk() sets each value up before trying the doors in its row and undoes it afterwards. RuleName
// indexes its array by this enum's value, so both must stay in the same order.
enum class Rule {
    TablePassword,      // guards opening and saving
    CollectionPassword, // guards the collection's tables
    SaveProtection,     // the table password guards saving only
    ReadingRights,      // "- запрет на корректировку БД"
    NoRights,           // a server user the administrator never gave rights
    InUse,              // another program has the table open
    ChangedSinceLoaded, // a forced batch save after the editor read the table
};

// DoorName's array is indexed by this enum's value, and std::map keeps doors in this order, so
// each rule's doors run in declaration order.
enum class Door {
    EditorOpen,
    EditorSave,
    EditorClose,
    CollectionOpen,
    TableDelete, // up to the confirmation, answered "Нет"
    TableCopy,
    Fill,
    FillSave,
    Store,
    CollectSave,
    Pdf,
    Html,
    Medstat,
    DemoTables,
    Dbf,
};

// Through: the door did its work. Otherwise `text` is the first line of what it said
// (for a window that asked for a password: the caption of the box).
struct Outcome {
    // The expected text is compared only when through is false, and then as a prefix of what the
    // door said.
    bool through = false;
    QString text;
};

// The shared opening of the table-level refusals, quoting the table numbered kTable.
const QString kNamed = QStringLiteral("Таблица 4 \"Посещения по месяцам\"");
// tool() keeps the first stderr line that starts with "zemrak-", so batch expectations carry this
// prefix.
const QString kBatch = QStringLiteral("zemrak-batch: ");

// An expected pass; its text is never compared.
Outcome In() {
    return {true, {}};
}
Outcome Out(const QString& text) {
    return {false, text};
}

// Keeps the text before the first line break, with or without a carriage return; a text with no
// break comes back whole.
QString FirstLine(const QString& text) {
    return text.section(QRegularExpression(QStringLiteral("\r?\n")), 0, 0);
}

// What each rule does at each door; a door missing from a rule's row is not one it guards.
// `reader` is the user given the reading level.
std::map<Rule, std::map<Door, Outcome>> Matrix(const QString& reader) {
    // The windows ask with an input box, and Said() reports its caption, so these two expectations
    // are captions.
    const Outcome tableAsked = Out(QStringLiteral("Пароль таблицы"));
    const Outcome collectionAsked = Out(QStringLiteral("Пароль сборника"));
    // The batch tool refuses where a window would ask, because tool() gives it no terminal and no
    // password variables.
    const Outcome tableRefused =
        Out(kBatch + kNamed + QStringLiteral(" защищена паролем и не открыта: пароль не указан"));
    const Outcome collectionRefused =
        Out(kBatch + QStringLiteral("Сборник 3 \"Кадры и посещения\" защищен паролем и не "
                                    "открыт: пароль не указан"));
    const Outcome saveRefused =
        Out(kBatch + kNamed +
            QStringLiteral(" защищена от сохранения паролем и не сохранена: пароль не указан"));
    const Outcome inUseRefused = Out(kBatch + kNamed +
                                     QStringLiteral(" открыта в редакторе (занята: 1), поэтому не "
                                                    "сохранена. Таблица открыта также: SYSDBA"));
    // Only a stem; each door below completes it with what was refused.
    const QString noRights = kBatch + QStringLiteral("Пользователь не имеет прав на ");
    const Outcome changedAsked =
        Out(QStringLiteral("Таблица изменена другим пользователем после того, как вы ее открыли."));
    // A door left out of a rule's row is never run for that rule; ChangedSinceLoaded, for example,
    // tries only the editor's save and close.
    return {
        {Rule::TablePassword,
         {{Door::EditorOpen, tableAsked},
          {Door::EditorSave, tableAsked},
          {Door::EditorClose, tableAsked},
          {Door::CollectionOpen, In()},
          {Door::TableDelete, In()},
          {Door::TableCopy, tableAsked},
          {Door::Fill, tableRefused},
          {Door::FillSave, tableRefused},
          {Door::Store, tableRefused},
          {Door::CollectSave, tableRefused},
          {Door::Pdf, tableRefused},
          {Door::Html, tableRefused},
          {Door::Medstat, tableRefused},
          {Door::DemoTables, In()},
          {Door::Dbf, In()}}},
        {Rule::CollectionPassword,
         {{Door::EditorOpen, collectionAsked},
          {Door::EditorSave, In()}, // the window asked when it showed the collection
          {Door::CollectionOpen, collectionAsked},
          {Door::TableCopy, collectionAsked},
          {Door::Fill, collectionRefused},
          {Door::FillSave, collectionRefused},
          {Door::Store, collectionRefused},
          {Door::CollectSave, collectionRefused},
          {Door::Pdf, collectionRefused},
          {Door::Html, collectionRefused},
          {Door::Medstat, collectionRefused},
          {Door::DemoTables, In()},
          {Door::Dbf, In()}}},
        {Rule::SaveProtection,
         {{Door::EditorOpen, In()},
          {Door::EditorSave, tableAsked},
          {Door::EditorClose, tableAsked},
          {Door::CollectionOpen, In()},
          {Door::TableCopy, tableAsked},
          {Door::Fill, In()},
          {Door::FillSave, saveRefused},
          {Door::Store, In()},
          {Door::CollectSave, saveRefused},
          {Door::Pdf, In()},
          {Door::Html, In()},
          {Door::Medstat, In()}}},
        {Rule::ReadingRights,
         {{Door::EditorOpen, In()},
          {Door::EditorSave, In()},
          {Door::EditorClose, In()},
          {Door::CollectionOpen, In()},
          {Door::TableDelete, In()},
          {Door::TableCopy, In()},
          {Door::Fill, In()},
          {Door::FillSave, In()},
          {Door::Store,
           Out(kBatch + QStringLiteral("Пользователь  %1  не  имеет  прав ").arg(reader))},
          {Door::CollectSave, In()},
          {Door::Pdf, In()},
          {Door::Html, In()},
          {Door::Medstat, In()},
          {Door::Dbf, In()}}},
        {Rule::NoRights,
         {{Door::Fill, Out(noRights + QStringLiteral("чтение таблицы 4"))},
          {Door::FillSave, Out(noRights + QStringLiteral("чтение таблицы 4"))},
          {Door::Store, Out(noRights + QStringLiteral("чтение таблицы 4"))},
          {Door::Pdf, Out(noRights + QStringLiteral("чтение таблицы 4"))},
          {Door::Html, Out(noRights + QStringLiteral("чтение сборника 3"))},
          {Door::Medstat, Out(noRights + QStringLiteral("чтение списка таблиц"))},
          {Door::Dbf,
           Out(QStringLiteral("zemrak-dbf: Пользователь не имеет прав на выгрузку раздела"))}}},
        {Rule::InUse,
         {{Door::EditorOpen, In()},
          {Door::EditorSave, In()},
          {Door::CollectionOpen, In()},
          {Door::TableDelete,
           Out(QStringLiteral("Таблица занята другим пользователем - удалить нельзя"))},
          {Door::TableCopy, In()},
          {Door::Fill, In()},
          {Door::FillSave, inUseRefused},
          {Door::Store, In()},
          {Door::CollectSave, inUseRefused},
          {Door::Pdf, In()},
          {Door::Html, In()}}},
        {Rule::ChangedSinceLoaded,
         {{Door::EditorSave, changedAsked}, {Door::EditorClose, changedAsked}}},
    };
}

// Indexed by the enum value, in Rule's declaration order.
const char* RuleName(Rule r) {
    static const char* names[] = {"table password",      "collection password", "save protection",
                                  "reading rights",      "no rights",           "in use",
                                  "changed since loaded"};
    return names[int(r)];
}

const char* DoorName(Door d) {
    static const char* names[] = {
        "editor open", "editor save", "editor close", "collection open", "table delete",
        "table copy",  "fill",        "fill --save",  "store",           "collect --save",
        "pdf",         "html",        "medstat",      "demo-tables",     "zemrak-dbf"};
    return names[int(d)];
}

// The collections window's logic over its tree and grid, with copy and paste.
struct Window {
    // Members are built in declaration order: the row set comes from the program's data module,
    // the element operations over those rows, the controller over them, and copy and paste over
    // both. The outline is built last, so showTable can find the collection node.
    Window(const TestDatabases& dbs, const QString& user)
        : program(dbs, OutlineDescriptor::Collections(), user),
          rows(program.dm.query(QStringLiteral("quCAT"))),
          elements(program.dm, ElementDescriptor::Tables(), rows, program.prompter, program.state),
          controller(program.dm, program.prompter, program.engine, elements),
          copyPaste(program.dm, program.prompter, program.engine, elements, controller) {
        program.engine.BuildOutline();
    }
    // The collection's tables shown and the table current; false when refused.
    bool showTable() {
        // Fails at the first step that refuses: opening the collection (where a collection
        // password is asked), then locating kTable among the loaded rows.
        program.tree.setCurrent(FindNode(program.tree, QStringLiteral("Кадры и посещения")));
        if (!controller.openCollection())
            return false;
        elements.openFolder(controller.currentCollection());
        return rows.locate(QStringLiteral("KODELMT"), kTable);
    }
    Instance program;
    ElementRowSet rows;
    ElementOperations elements;
    CollectionsController controller;
    CopyPasteController copyPaste;
};

// What a window said at the end (the first or the last box): a message, a question, or
// the password box it asked for.
Outcome Said(bool through, const ScriptedPrompter& prompter, bool last = false) {
    // A door that got through, or one that refused without showing a box, reports no text.
    if (through || prompter.shown().isEmpty())
        return {through, {}};
    const ScriptedPrompter::Shown& said = last ? prompter.shown().last() : prompter.shown().first();
    // For an input box the caption is reported, because a password box's caption is what
    // identifies it; any other box gives the first line of its text.
    return {false,
            said.kind == ScriptedPrompter::Kind::Input ? said.caption : FirstLine(said.text)};
}

class DoorsAndRules : public ::testing::Test {
protected:
    // The databases, the user given the reading level and the user given nothing.
    void prepare(std::unique_ptr<TestDatabases> dbs, const QString& reader,
                 const QString& stranger) {
        // Run once before walk(). It writes the demo tables as the owner and gives the reader the
        // read-only-directories level; the stranger is given nothing.
        m_dbs = std::move(dbs);
        m_reader = reader;
        m_stranger = stranger;
        ScriptedPrompter prompter;
        TdmMSSQL dm(prompter);
        connect(dm, m_dbs->ownerUser());
        DemoTables::write(dm);
        const UserRights::Result given =
            UserRights::Apply(dm, reader, UserRights::Level::ReadOnlyDirectories);
        // A failed grant ends prepare here and prints the server's text.
        ASSERT_TRUE(given.ok) << given.serverText.toStdString();
        // The Medstat door writes its DBF into this folder, which is seeded with templates here
        // and rebuilt before each run of that door.
        m_medstat = QDir(m_dbs->folder()).filePath(QStringLiteral("MEDCTAT"));
        QDir().mkpath(m_medstat);
        MedstatTemplates::createOnFirstStart(m_medstat);
        // The lowest rubric code, exported by the Dbf door.
        m_rubric =
            scalar(*m_dbs->connect(0), QStringLiteral("SELECT MIN(KODFOLDER) FROM RUB")).toInt();
    }

    QString passwordOf(const QString& user) const {
        // The owner uses its own password. Other users use the one stored in m_passwords, or the
        // shared test password when none is stored.
        return user == m_dbs->ownerUser() ? m_dbs->ownerPassword()
                                          : m_passwords.value(user, TestDatabases::password());
    }

    void connect(TdmMSSQL& dm, const QString& user) {
        // Both databases open with the same login, so each door runs with that user's rights.
        dm.dbMain.setParams(m_dbs->factPath(), user, passwordOf(user));
        dm.dbTab.setParams(m_dbs->tabPath(), user, passwordOf(user));
        dm.dbMain.open();
        dm.dbTab.open();
    }

    void walk(const std::set<Rule>& only = {});

    void setTablePassword(const QString& parol, const QVariant& scope) {
        // TYPEUSE is the scope: walk passes 0 for a password that guards opening and saving, 2 for
        // saving only, and 1 with an empty password to clear it.
        exec(*m_dbs->connect(1),
             QStringLiteral("UPDATE CAT SET PAROL = :P, TYPEUSE = :T WHERE "
                            "KODELMT = :K"),
             {{"P", parol}, {"T", scope}, {"K", kTable}});
    }
    void setCollectionPassword(const QString& parol) {
        exec(*m_dbs->connect(1), QStringLiteral("UPDATE SBR SET PAROL = :P WHERE KODFOLDER = :K"),
             {{"P", parol}, {"K", kCollection}});
    }

    // The settings file of a user's unattended runs.
    QString ini(const QString& user) {
        // Writes a settings file, in a folder named after the user, with both database paths and
        // that user's login, and returns its path for --ini.
        const QString folder = QDir(m_dbs->folder()).filePath(user);
        QDir().mkpath(folder);
        const QString path = QDir(folder).filePath(ZemrakConfig::fileName());
        const ZemrakConfig config(path);
        config.save(DatabaseTag::Main, m_dbs->factPath(), user, passwordOf(user));
        config.save(DatabaseTag::Tab, m_dbs->tabPath(), user, passwordOf(user));
        return path;
    }

    // A tool run as from a scheduler: no terminal, no password in the environment.
    Outcome tool(const char* program, const QStringList& args, const QString& user) {
        // Both password variables are removed and stdin reads the null device, so a guarded table
        // can only be refused, never prompted for.
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("ZEMRAK_TABLE_PASSWORD"));
        env.remove(QStringLiteral("ZEMRAK_COLLECTION_PASSWORD"));
        p.setProcessEnvironment(env);
        p.setStandardInputFile(QProcess::nullDevice());
        p.start(QString::fromUtf8(program), args + QStringList{QStringLiteral("--ini"), ini(user)});
        // Waits up to two minutes; a timeout is recorded as a failure, and the exit status then
        // decides the outcome.
        EXPECT_TRUE(p.waitForFinished(120000));
        // The tool's own first line: Qt may warn before it.
        const QStringList lines = QString::fromLocal8Bit(p.readAllStandardError()).split(u'\n');
        // Stays empty if no line starts with the tool's prefix.
        QString said;
        for (const QString& line : lines)
            if (line.startsWith(QStringLiteral("zemrak-"))) {
                said = line;
                break;
            }
        // Through only on a normal exit with code 0; a crash or any other code counts as refused.
        const bool ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        return {ok, ok ? QString() : said};
    }
    Outcome batch(const QStringList& args, const QString& user) {
        return tool(ZEMRAK_BATCH, args, user);
    }

    // The editor's document as the window keeps it, with a cell typed; `act` saves or
    // closes ("Сохранить таблицу ?" answered "Да"). No password is typed; the question
    // about a table saved meanwhile is answered "Отмена".
    Outcome editor(const QString& user, bool closing,
                   const std::function<bool(TableDocument&)>& act,
                   const std::function<void()>& meanwhile = {}) {
        // Opens kTable in a new document as this user and sets a number so the book is modified.
        // meanwhile then runs before the action, so another writer's save lands between loading
        // and saving.
        ScriptedPrompter prompter;
        TdmMSSQL dm(prompter);
        connect(dm, user);
        Workbook book;
        TableDocument doc(dm, book, prompter);
        doc.open(*TableRef::read(dm, kTable));
        book.setNumber(1, 101, 4, 9999);
        if (meanwhile)
            meanwhile();
        // Closing first asks whether to save, and that is answered yes. The scripted replies queue
        // in order: no password for a password box, then Cancel for the changed-table question.
        if (closing)
            prompter.answer(Answer::Yes);
        prompter.input(std::nullopt).answer(Answer::Cancel);
        // The last box is reported, because on close the save question comes before any refusal.
        return Said(act(doc), prompter, true);
    }

    Outcome run(Door door, const QString& user, const std::function<void()>& meanwhile) {
        // The temporary directory holds the tools' output files and is removed when run() returns.
        const QStringList table{QStringLiteral("--table"), QString::number(kTable)};
        const QStringList collection{QStringLiteral("--collection"), QString::number(kCollection)};
        QTemporaryDir out;
        switch (door) {
        case Door::EditorOpen: {
            Window w(*m_dbs, user);
            // Two empty replies cover a collection password box and a table password box,
            // whichever of them is shown.
            w.program.prompter.input(std::nullopt).input(std::nullopt);
            bool opened = false;
            // Through only if the collection shows, the controller accepts, and its callback
            // actually receives the table.
            const bool through =
                w.showTable() &&
                w.controller.openTable([&](const TableRef&) { opened = true; }) && opened;
            return Said(through, w.program.prompter);
        }
        case Door::EditorSave:
            return editor(
                user, false,
                [](TableDocument& d) { return d.save() == TableDocument::SaveResult::Saved; },
                meanwhile);
        case Door::EditorClose:
            return editor(
                user, true, [](TableDocument& d) { return d.close() && !d.book().isModified(); },
                meanwhile);
        case Door::CollectionOpen: {
            Window w(*m_dbs, user);
            w.program.prompter.input(std::nullopt);
            return Said(w.showTable(), w.program.prompter);
        }
        case Door::TableDelete: {
            Window w(*m_dbs, user);
            if (!w.showTable())
                return Said(false, w.program.prompter);
            // The confirmation is answered no, so the table survives every run.
            w.program.prompter.answer(Answer::No);
            w.controller.deleteTable();
            // Through when it came as far as asking whether to delete.
            const auto& shown = w.program.prompter.shown();
            // A refusal that comes before the question, such as the table being in use, shows a
            // different first box, so asked stays false.
            const bool asked =
                !shown.isEmpty() && shown.first().text == QStringLiteral("Вы действительно хотите "
                                                                         "удалить таблицу ?");
            return Said(asked, w.program.prompter);
        }
        case Door::TableCopy: {
            Window w(*m_dbs, user);
            w.program.prompter.input(std::nullopt).input(std::nullopt);
            return Said(w.showTable() && w.copyPaste.copy(), w.program.prompter);
        }
        case Door::Fill:
            return batch(QStringList{QStringLiteral("fill")} + table +
                             QStringList{QStringLiteral("--out"), out.filePath("t.vts")},
                         user);
        case Door::FillSave:
            return batch(QStringList{QStringLiteral("fill"), QStringLiteral("--save")} + table,
                         user);
        case Door::Store:
            return batch(QStringList{QStringLiteral("store")} + table, user);
        case Door::CollectSave:
            return batch(QStringList{QStringLiteral("collect"), QStringLiteral("--save")} + table,
                         user);
        case Door::Pdf:
            return batch(QStringList{QStringLiteral("pdf")} + table +
                             QStringList{QStringLiteral("--out"), out.filePath("t.pdf")},
                         user);
        case Door::Html:
            return batch(QStringList{QStringLiteral("html")} + collection +
                             QStringList{QStringLiteral("--out"), out.filePath("html")},
                         user);
        case Door::Medstat: {
            // Rebuilt on every run, so records written by an earlier rule cannot count as this
            // run's.
            QDir(m_medstat).removeRecursively();
            QDir().mkpath(m_medstat);
            MedstatTemplates::createOnFirstStart(m_medstat);
            // The demo collection's second table has no workbook, so the run ends with 1
            // even when it writes: through when the file got the first table's record.
            const Outcome said =
                batch(QStringList{QStringLiteral("medstat")} + collection +
                          QStringList{QStringLiteral("--object"), QStringLiteral("2"),
                                      QStringLiteral("--year"), QStringLiteral("25"),
                                      QStringLiteral("--choice"), QStringLiteral("3"),
                                      QStringLiteral("--folder"), m_medstat},
                      user);
            const int records =
                DbfTable::open(QDir(m_medstat).filePath(QStringLiteral("MEDCTAT.DBF")))
                    .recordCount();
            // The exit code is ignored here: records in the file decide the outcome, and the
            // tool's text is reported only when none were written.
            return {records > 0, records > 0 ? QString() : said.text};
        }
        case Door::DemoTables:
            return batch({QStringLiteral("demo-tables")}, user);
        case Door::Dbf:
            return tool(ZEMRAK_DBF,
                        {QStringLiteral("export-rubric"), QStringLiteral("--rubric"),
                         QString::number(m_rubric), out.filePath("R.DBF")},
                        user);
        }
        // Reached only for a Door value the switch does not list; it gives a refusal with no text.
        return {};
    }

    std::unique_ptr<TestDatabases> m_dbs;
    QString m_reader;
    QString m_stranger;
    QMap<QString, QString> m_passwords; // of server users
    // Folder of the Medstat door's DBF output.
    QString m_medstat;
    int m_rubric = 0;
};

} // namespace

// Rules run in Matrix order; when only is not empty, any rule not in it is skipped. Each rule is
// set up, every door in its row is run and compared, and then what was set is undone before the
// next rule.
void DoorsAndRules::walk(const std::set<Rule>& only) {
    for (const auto& [rule, doors] : Matrix(m_reader)) {
        if (!only.empty() && !only.count(rule))
            continue;
        // The owner tries every door unless the rule is about a user's rights.
        QString user = m_dbs->ownerUser();
        std::function<void()> meanwhile;
        // Declared before the holder, so this local is destroyed after the holder that refers to
        // it.
        std::unique_ptr<ScriptedPrompter> holderPrompter;
        std::unique_ptr<TdmMSSQL> holder;
        switch (rule) {
        case Rule::TablePassword:
            setTablePassword(QStringLiteral("tp"), 0);
            break;
        case Rule::CollectionPassword:
            setCollectionPassword(QStringLiteral("cp"));
            break;
        case Rule::SaveProtection:
            setTablePassword(QStringLiteral("sp"), 2);
            break;
        case Rule::ReadingRights:
            user = m_reader;
            break;
        case Rule::NoRights:
            user = m_stranger;
            break;
        case Rule::InUse:
            holderPrompter = std::make_unique<ScriptedPrompter>();
            holder = std::make_unique<TdmMSSQL>(*holderPrompter);
            connect(*holder, m_dbs->ownerUser());
            // A second program instance registers itself and holds the table, so every door of
            // this row sees the table in use.
            holder->registerInstance();
            holder->holdTable(kTable);
            break;
        case Rule::ChangedSinceLoaded:
            // The table is stored filled; then another writer stores the same cells
            // while the editor has the table.
            EXPECT_TRUE(batch({QStringLiteral("fill"), QStringLiteral("--table"),
                               QString::number(kTable), QStringLiteral("--save")},
                              m_dbs->ownerUser())
                            .through);
            // Runs inside editor() after the document is loaded, so the forced store lands between
            // reading and saving.
            meanwhile = [this] {
                EXPECT_TRUE(batch({QStringLiteral("fill"), QStringLiteral("--table"),
                                   QString::number(kTable), QStringLiteral("--save"),
                                   QStringLiteral("--force")},
                                  m_dbs->ownerUser())
                                .through);
            };
            break;
        }
        for (const auto& [door, expected] : doors) {
            SCOPED_TRACE(std::string(RuleName(rule)) + " × " + DoorName(door));
            const Outcome got = run(door, user, meanwhile);
            // On a mismatch, what the door said is printed.
            EXPECT_EQ(got.through, expected.through) << got.text.toStdString();
            if (!expected.through) {
                // Prefix match: Matrix holds only the start of each message, such as the no-rights
                // stem plus the object refused.
                EXPECT_TRUE(got.text.startsWith(expected.text))
                    << "said:     " << got.text.toStdString()
                    << "\nexpected: " << expected.text.toStdString();
            }
        }
        if (holder) {
            // The hold is released and the instance unregistered before the holder is destroyed at
            // the end of this iteration.
            holder->releaseTable(kTable);
            holder->unregisterInstance();
        }
        // Reset after every rule, whatever it set: the table gets an empty password with TYPEUSE 1
        // and the collection an empty password, so the next rule starts with neither.
        setTablePassword({}, 1);
        setCollectionPassword({});
    }
}

TEST_F(DoorsAndRules, EveryDoorKeepsEveryRule) {
    // The embedded engine keeps the grants of any user name it is given.
    prepare(std::make_unique<TestDatabases>(true), QStringLiteral("PETROV"),
            QStringLiteral("SIDOROV"));
    walk();
}

// The rights again with real server users, who log in with their own passwords. Runs
// where ZEMRAK_FB_SERVER names a Firebird server.
TEST_F(DoorsAndRules, ServerUsersKeepTheirRightsAtEveryDoor) {
    // The test is skipped unless a server is named.
    const auto server = TestDatabases::givenServer();
    if (!server)
        GTEST_SKIP() << "no Firebird server given (ZEMRAK_FB_SERVER)";
    auto dbs = std::make_unique<TestDatabases>(*server, true);
    std::unique_ptr<DbConnection> fact = dbs->connect(0);
    const QStringList users{QStringLiteral("ZEMRAK_DOORS_READER"),
                            QStringLiteral("ZEMRAK_DOORS_STRANGER")};
    // Drops both users and ignores any DbError, such as a user not existing, so the test can start
    // and end without them.
    const auto dropUsers = [&] {
        for (const QString& name : users)
            try {
                exec(*fact, QStringLiteral("DROP USER ") + name);
            } catch (const DbError&) {
            }
    };
    // Dropping first keeps users left over from an interrupted run from making CREATE USER fail.
    dropUsers();
    for (const QString& user : users) {
        // The password the windows' test programs log in with.
        m_passwords.insert(user, TestDatabases::password());
        exec(*fact, QStringLiteral("CREATE USER ") + user + QStringLiteral(" PASSWORD '") +
                        TestDatabases::password() + QLatin1Char('\''));
    }
    prepare(std::move(dbs), users[0], users[1]);
    // Only the two rules that depend on who logs in are walked here.
    walk({Rule::ReadingRights, Rule::NoRights});
    dropUsers();
}
