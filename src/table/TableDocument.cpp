#include "table/TableDocument.h"
#include "core/RightsText.h"

#include "book/formula/Recalculator.h"
#include "book/io/NativeFormat.h"
#include "book/model/Workbook.h"
#include "core/Helpers.h"
#include "core/Prompter.h"
#include "core/ServerErrors.h"
#include "core/db/DbError.h"
#include "core/db/DbErrorKind.h"
#include "core/db/DbStatement.h"
#include "core/db/DbTransaction.h"
#include "core/db/InlineBlob.h"
#include "core/db/StoredFlag.h"
#include "core/db/TdmMSSQL.h"
#include "outline/ChangeFlags.h"
#include "table/InitialWorkbook.h"
#include "table/OutsideFileSaver.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <stdexcept>

using namespace TableLayout;

namespace {

// A row of the settings column no setting uses: each save writes a new number there, so
// no two saves store the same bytes and the hash below tells every writer apart.
constexpr int kSaveMarkRow = 12;

const QString kTooLarge = QStringLiteral("Не удалось сохранить таблицу: СЛИШКОМ БОЛЬШОЕ ЧИСЛО");

// What is stored is compared by a hash of its bytes, so any writer of the workbook
// (another program, an older version, the batch tool) is noticed without a column
// every writer would have to keep up to date.
QByteArray storedHash(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

} // namespace

TableDocument::TableDocument(TdmMSSQL& dm, Workbook& book, Prompter& prompter)
    : m_dm(dm), m_book(book), m_prompter(prompter), m_model(book, prompter),
      m_askedPasswords(prompter), m_defaultGate(dm, prompter, m_askedPasswords) {}

QString TableDocument::unreadableMessage() {
    return QStringLiteral("Сохраненную таблицу прочитать не удалось: показана новая таблица.\r\n"
                          "Если сохранить ее, сохраненная таблица будет заменена.");
}

QString TableDocument::replaceQuestion() {
    return QStringLiteral("Сохраненную таблицу прочитать не удалось.\r\n"
                          "Заменить ее таблицей, показанной сейчас ?");
}

QString TableDocument::changedByOtherStart() {
    return QStringLiteral("Таблица изменена другим пользователем после того, как вы ее открыли.");
}

QString TableDocument::changedByOtherQuestion(const QString& editsFile) {
    return changedByOtherStart() +
           QStringLiteral("\r\n\r\n"
                          "Да - сохранить вашу таблицу поверх сохраненной другим пользователем.\r\n"
                          "Нет - оставить таблицу другого пользователя и открыть ее заново; ваши "
                          "изменения будут записаны в файл\r\n") +
           QDir::toNativeSeparators(editsFile) + QStringLiteral("\r\nОтмена - не сохранять.");
}

QString TableDocument::editsFilePath() const {
    QString folder = m_editsFolder;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return QDir(folder).filePath(
        QStringLiteral("Таблица %1 %2.vts")
            .arg(m_table.kodElmt)
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh-mm-ss"))));
}

bool TableDocument::objectsDirectoryEnabled() {
    if (m_objectsEnabled)
        return *m_objectsEnabled;
    // The statement the collections window read its menu with at start: no prepare of
    // its own.
    DbStatement& settings = m_dm.query(QStringLiteral("quDirectorySettings"));
    try {
        settings.open();
        m_objectsEnabled = true;
        for (settings.first(); !settings.eof(); settings.next())
            if (settings.value(0).toInt() == 2) {
                m_objectsEnabled = IsStoredTrue(settings.value(3));
                break;
            }
        settings.close();
    } catch (const DbError&) {
        m_objectsEnabled = true;
    }
    return *m_objectsEnabled;
}

const QString& TableDocument::otherHolders() {
    if (!m_otherHolders)
        m_otherHolders = m_dm.othersWhenHeld(m_table.kodElmt);
    if (!m_otherHolders)
        m_otherHolders = m_dm.otherHoldersText(m_table.kodElmt);
    return *m_otherHolders;
}

QByteArray TableDocument::storedBytes(TdmMSSQL& dm, int kodElmt) {
    DbStatement& q = dm.query(QStringLiteral("quGetTABCat"));
    q.setParam(QStringLiteral("P_KODELMT"), kodElmt);
    q.open();
    const QByteArray bytes =
        q.isEmpty() ? QByteArray() : InlineBlob::bytes(q, QStringLiteral("TABF1"));
    q.close();
    return bytes;
}

QByteArray TableDocument::workbookBytes(const Workbook& book) {
    return NativeFormat::save(book);
}

void TableDocument::open(const TableRef& table) {
    m_table = table;
    m_savedList = table.kodSpis;
    m_storedUnreadable = false;
    m_storedHash.clear();
    // What the row brought is used once: opening again reads what is stored then.
    const std::optional<QByteArray> prefetched = std::move(m_table.workbook);
    m_table.workbook.reset();
    readStored(prefetched);
    m_otherHolders.reset();

    m_book.setActiveSheet(1);
    m_model.readGeometry();
    for (int i = 1; i <= m_book.sheetCount(); ++i)
        m_book.sheet(i).setMaxCol(kColumnCount);
    readSettings();

    m_objectsEnabled.reset();
    placeCursor();
    m_book.setModified(false);
}

void TableDocument::readStored(const std::optional<QByteArray>& prefetched) {
    QByteArray bytes;
    bool readFailed = false;
    QString why;
    try {
        if (prefetched) {
            bytes = *prefetched;
        } else {
            bytes = storedBytes(m_dm, m_table.kodElmt);
        }
        m_storedHash = storedHash(bytes);
    } catch (const DbError& e) {
        readFailed = true;
        why = e.message();
    }
    if (!readFailed && bytes.isEmpty()) {
        InitialWorkbook::build(m_book);
        return;
    }
    if (!readFailed) {
        Workbook loaded;
        if (NativeFormat::load(loaded, bytes, &why)) {
            // A table always has its two identification sheets after the instances.
            if (loaded.sheetCount() >= 3) {
                m_book.swapContents(loaded);
                m_book.recalculator().loadedClean();
                return;
            }
            why = QStringLiteral("В книге меньше трех листов");
        }
    }
    // Never let an unreadable table pass for an empty one: the next save would
    // destroy what is stored.
    InitialWorkbook::build(m_book);
    m_storedUnreadable = true;
    QString text = unreadableMessage();
    if (!IsBlank(why))
        text += QStringLiteral("\r\n\r\n") + why;
    m_prompter.message(text, {}, PromptIcon::Warning);
}

void TableDocument::readSettings() {
    if (m_book.sheetCount() < 3)
        return;
    TableSettings& s = m_settings;
    s.editBar = m_model.setting(Setting::EditBar) != 0;
    s.recalcOrder = m_model.setting(Setting::RecalcOrder);
    if (s.recalcOrder <= 0) {
        s.recalcOrder = 1;
        m_model.setSetting(Setting::RecalcOrder, 1);
    }
    s.rowTotals = m_model.setting(Setting::RowTotals);
    if (s.rowTotals <= 0) {
        s.rowTotals = 1;
        m_model.setSetting(Setting::RowTotals, 1);
    }
    s.colTotals = m_model.setting(Setting::ColTotals);
    if (s.colTotals <= 0) {
        s.colTotals = 2;
        m_model.setSetting(Setting::ColTotals, 2);
    }
    s.showZeros = m_model.setting(Setting::ShowZeros) != 0;
    s.hideSubordinate = m_model.setting(Setting::HideSubordinate) != 0;
    s.showEmptyRows = m_model.setting(Setting::HideEmptyRows) == 0;
    s.showEmptyCols = m_model.setting(Setting::HideEmptyCols) == 0;
    s.hideMarkedRows = m_model.setting(Setting::HideMarkedRows) != 0;
    s.hideMarkedCols = m_model.setting(Setting::HideMarkedCols) != 0;
}

void TableDocument::placeCursor() {
    Sheet& s = m_book.sheet(1);
    SheetOptions o = s.options();
    o.topRow = m_model.firstShownTitleRow();
    o.leftCol = kSideCol;
    int row = m_model.firstBodyRow();
    while (row < s.maxRow() && s.rowHidden(row))
        ++row;
    int col = kFirstDataCol;
    while (col < kColumnCount && s.colHidden(col))
        ++col;
    o.activeRow = row;
    o.activeCol = col;
    o.selection = CellRange::cell(row, col);
    s.setOptions(o);
}

bool TableDocument::accompanyingTextShown() const {
    return !m_book.sheet(1).rowHidden(kFirstTextRow);
}

bool TableDocument::passwordPassed() {
    return gate().passTable(m_table, TableGate::Action::Save);
}

TableDocument::SaveResult TableDocument::save() {
    // What is stored could not be read, so saving destroys it: only when the user says so.
    if (m_storedUnreadable && !m_prompter.confirm(replaceQuestion(), Answer::No))
        return SaveResult::Cancelled;
    if (!passwordPassed())
        return SaveResult::Cancelled;
    return write();
}

bool TableDocument::writeIfUnchanged(const QByteArray& bytes, const QByteArray& expected,
                                     QByteArray* seen, bool* gone) {
    DbStatement& lock = m_dm.dbTab.statement(QStringLiteral("quSaveCheck"));
    DbStatement& put = m_dm.dbTab.statement(QStringLiteral("quGetTABCatApply"));
    return RunInTransaction(m_dm.dbTab, [&] {
        // The row is locked first: a save of another program waits for this one, and
        // this one reads what the other committed (in the same statement: no key comes
        // back when the row is gone).
        lock.setSql(QStringLiteral("UPDATE CAT SET KODELMT = KODELMT WHERE KODELMT = :K "
                                   "RETURNING KODELMT, ") +
                    InlineBlob::selectItems(QStringLiteral("TABF1")));
        lock.clearParams();
        lock.setParam(QStringLiteral("K"), m_table.kodElmt);
        lock.open();
        if (lock.isEmpty() || lock.value(0).isNull()) {
            lock.close();
            *gone = true;
            return false;
        }
        *seen = storedHash(InlineBlob::bytes(lock, QStringLiteral("TABF1")));
        lock.close();
        if (!expected.isEmpty() && *seen != expected)
            return false;
        put.setSql(QStringLiteral("UPDATE CAT SET TABF1 = :TABF1 WHERE KODELMT = :P_KODELMT"));
        put.setParam(QStringLiteral("TABF1"), bytes);
        put.setParam(QStringLiteral("P_KODELMT"), m_table.kodElmt);
        put.executeUncounted();
        return true;
    });
}

TableDocument::SaveResult TableDocument::keepTheirs(const QString& editsFile) {
    QDir().mkpath(QFileInfo(editsFile).absolutePath());
    if (!OutsideFileSaver(m_book, m_prompter).write(OutsideFileSaver::Format::Native, editsFile))
        return SaveResult::Failed; // the edits stay in the editor
    open(m_table);
    if (m_reopened)
        m_reopened();
    m_prompter.info(QStringLiteral("Открыта таблица, сохраненная другим пользователем. Ваши "
                                   "изменения записаны в файл\r\n") +
                    QDir::toNativeSeparators(editsFile));
    return SaveResult::Reopened;
}

TableDocument::SaveResult TableDocument::write() {
    QByteArray expected = m_storedHash;
    // One repeat when the server was lost under the save and answers again.
    for (int attempt = 0;; ++attempt) {
        try {
            // Each save leaves its own mark in what is stored, so a save of the same
            // cells by another program still differs from what this editor had read.
            if (m_book.sheetCount() >= 3)
                m_model.setSetting(Setting(kSaveMarkRow),
                                   int(QRandomGenerator::global()->bounded(1, 1 << 30)));
            const QByteArray bytes = workbookBytes(m_book);
            QByteArray seen;
            bool gone = false;
            while (!writeIfUnchanged(bytes, expected, &seen, &gone)) {
                if (gone) {
                    // The catalogue row is gone (another user deleted the table).
                    m_prompter.error(
                        QStringLiteral("Не удалось сохранить таблицу: таблица удалена из БД"));
                    return SaveResult::Failed;
                }
                if (m_newerStored == NewerStored::Refuse) {
                    QString text = TableGate::tableNamed(m_table) +
                                   QStringLiteral(" изменена другим пользователем после того, "
                                                  "как была прочитана, поэтому не сохранена.");
                    if (!m_newerHint.isEmpty())
                        text += QLatin1Char(' ') + m_newerHint;
                    m_prompter.error(text);
                    return SaveResult::Cancelled;
                }
                const QString editsFile = editsFilePath();
                const Answer answer = m_newerStored == NewerStored::Overwrite
                                          ? Answer::Yes
                                          : m_prompter.confirmOrCancel(
                                                changedByOtherQuestion(editsFile), Answer::Cancel);
                switch (answer) {
                case Answer::Yes:
                    expected = seen; // over what was seen now, and nothing newer
                    continue;
                case Answer::No:
                    return keepTheirs(editsFile);
                default:
                    return SaveResult::Cancelled;
                }
            }
            m_storedHash = storedHash(bytes);
            m_book.setModified(false);
            m_savedList = m_table.kodSpis;
            m_storedUnreadable = false; // what is stored now is this workbook
            return SaveResult::Saved;
        } catch (const DbError& e) {
            RollbackQuietly(m_dm.dbTab);
            if (e.connectionLost() && attempt == 0 && m_dm.dbTab.reopenAfterLoss())
                continue;
            // Tools name the table: nothing else shows which one it was.
            const QString named = gate().namesTables()
                                      ? TableGate::tableNamed(m_table) + QStringLiteral(": ")
                                      : QString();
            if (ClassifyServerError(e) == ServerErrorKind::Rights) {
                m_prompter.plain(
                    named + RightsText::forbidden(m_dm.dbTab.userName(),
                                                  QStringLiteral(" сохранение таблицы запрещено")));
                return SaveResult::RightsDenied;
            }
            m_prompter.error(named + QStringLiteral("Не удалось сохранить таблицу: ") +
                             e.message());
            return SaveResult::Failed;
        } catch (const std::range_error&) {
            m_prompter.plain(kTooLarge);
            return SaveResult::TooLarge;
        } catch (const std::overflow_error&) {
            m_prompter.plain(kTooLarge);
            return SaveResult::TooLarge;
        }
    }
}

void TableDocument::prepareForClose() {
    if (m_leaveModes)
        m_leaveModes();
    m_book.setActiveSheet(1);
    if (m_book.sheetCount() >= 3)
        m_model.setSetting(Setting::EditBar, m_settings.editBar ? 1 : 0);
    for (int i = 2; i <= m_book.sheetCount() - 2; ++i)
        m_book.setInEditGroup(i, false);
}

bool TableDocument::close() {
    // A question asked when nothing was changed teaches users to answer it unread.
    if (!m_storedUnreadable && !m_book.isModified()) {
        prepareForClose();
        m_dm.query(QStringLiteral("quSPIS")).close();
        return true;
    }
    const Answer answer = m_storedUnreadable
                              ? m_prompter.confirmOrCancel(replaceQuestion(), Answer::No)
                              : m_prompter.confirmOrCancel(QStringLiteral("Сохранить таблицу ?"));
    if (answer == Answer::Cancel)
        return false;
    if (answer == Answer::Yes) {
        if (!passwordPassed())
            return false;
        prepareForClose();
        switch (write()) {
        case SaveResult::TooLarge:
        case SaveResult::Failed:
        case SaveResult::Cancelled:
        case SaveResult::Reopened:
            return false; // the table stays open so nothing is lost
        default:
            break;
        }
    } else {
        prepareForClose();
        restoreListLink();
    }
    m_dm.query(QStringLiteral("quSPIS")).close();
    return true;
}

void TableDocument::restoreListLink() {
    // The list laid since the last save goes with the sheets it laid.
    if (m_table.kodSpis == m_savedList || m_table.kodElmt == 0)
        return;
    try {
        m_table.writeListLink(m_dm, m_savedList);
    } catch (const DbError& e) {
        m_prompter.error(WithServerText(
            QStringLiteral("Не удалось вернуть список объектов, закрепленный за таблицей"),
            e.message()));
    }
}

bool TableDocument::sheetListEnabled() const {
    return m_book.sheetCount() > 3;
}
