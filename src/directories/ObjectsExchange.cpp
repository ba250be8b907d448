// The objects written to a dBase file and appended from one.
#include "directories/ObjectsExchange.h"
#include "directories/ObjectsController.h"

#include "core/db/DbError.h"
#include "core/db/DbStatement.h"
#include "core/db/DbTransaction.h"
#include "dbf/DbfTable.h"
#include "outline/ElementRowSet.h"
#include "core/Helpers.h"
#include "core/Prompter.h"
#include "core/ServerErrors.h"
#include "core/db/TdmMSSQL.h"

#include <QRegularExpression>

#include <set>

namespace {

// One file row held in memory. Every row is read before any is stored, so the codes of the whole
// file are known before the first fresh code is chosen.
struct ObjectRecord {
    double code = 0; // blank and not a number read as 0
    QString name;
    // One entry per membership field taken from the file, in file order; a null QVariant means no
    // membership.
    QList<QVariant> kods;
    QString codeRead; // the code field as the file gives it, for the protocol
};

// Accepts only KODFOLDER and NAMEFOLDER as the first two fields, followed by KOD1, KOD2 and so on
// without gaps, ignoring case. compare returns nonzero on a mismatch, which is why its result is
// tested directly. For example, KODFOLDER, NAMEFOLDER, KOD1, KOD3 fails at field 3, where KOD2 is
// expected.
bool isObjectsFile(const QList<DbfField>& fields) {
    if (fields.size() < 2 ||
        fields[0].name.compare(QLatin1String("KODFOLDER"), Qt::CaseInsensitive) ||
        fields[1].name.compare(QLatin1String("NAMEFOLDER"), Qt::CaseInsensitive))
        return false;
    // Field i must be named KOD(i-1): i = 2 expects KOD1.
    for (int i = 2; i < fields.size(); ++i)
        if (fields[i].name.compare(QStringLiteral("KOD%1").arg(i - 1), Qt::CaseInsensitive))
            return false;
    return true;
}

} // namespace

ObjectsExchange::ObjectsExchange(TdmMSSQL& dm, Prompter& prompter, ElementRowSet& rows,
                                 ObjectsController& objects)
    : m_dm(dm), m_prompter(prompter), m_rows(rows), m_objects(objects),
      m_flow(prompter, QStringLiteral("Наименование объекта"), ObjectsFile()) {}

// The captions, messages and isObjectsFile field test that the exchange flow uses for objects
// files.
DirectoryExchange::FileKind ObjectsExchange::ObjectsFile() {
    // The dialog offers existing files only.
    return {QStringLiteral("Открыть внешний файл"),
            QString(),
            QStringLiteral("Файл не содержит справочник подчиненных объектов"),
            isObjectsFile,
            QStringLiteral("Протокол импорта подчиненных объектов"),
            QStringLiteral(" импорт (добавление объектов) запрещен")};
}

// Stops when the directory is empty, or when a filter is active and the user answers Yes to
// cancelling. Otherwise it sizes the membership fields and writes one record per row.
bool ObjectsExchange::exportObjects() {
    if (m_rows.isEmpty()) {
        m_prompter.info(QStringLiteral("Справочник объектов пуст"));
        return false;
    }
    if (m_objects.filter().isActive() &&
        m_prompter.ask(QStringLiteral("На справочнике действует фильтр. Отменить экспорт ?"),
                       QuestionButtons::YesNo, Answer::Yes,
                       Prompter::confirmationCaption()) == Answer::Yes)
        return false;
    // Node codes have no bound: when one does not fit the usual N 10.4, the membership
    // fields take the width of the object code. Every dBase reader takes the widths from
    // the file's header, so nothing is lost on the way.
    int kodWidth = 10;
    // A single non-null membership code that does not fit N 10.4 widens every Kod field to 20, so
    // all membership fields share one width.
    for (int r = 0; r < m_rows.count(); ++r)
        for (int n : m_objects.attached()) {
            const QVariant kod = m_rows.value(r, QStringLiteral("KOD%1").arg(n));
            if (!kod.isNull() && !FitsNumericField(kod.toDouble(), 10, 4))
                kodWidth = 20;
        }
    QStringList fields{QStringLiteral("KodFolder;N;20;4"), QStringLiteral("NameFolder;C;200;0")};
    // File fields are numbered by position in attached(), while row columns carry each attached
    // directory's own number. File field Kod1 therefore holds row column KOD<attached()[0]>.
    for (int j = 1; j <= m_objects.attached().size(); ++j)
        fields << QStringLiteral("Kod%1;N;%2;4").arg(j).arg(kodWidth);
    return m_flow.writeFile(
        QStringLiteral("Сохранить как внешний файл"), fields,
        [&](DbfTable& t) {
            for (int r = 0; r < m_rows.count(); ++r) {
                t.append();
                t.setNumber(0, m_rows.value(r, QStringLiteral("KODFOLDER")).toDouble());
                t.setText(1, m_rows.value(r, QStringLiteral("NAMEFOLDER")).toString());
                for (int j = 0; j < m_objects.attached().size(); ++j) {
                    const QVariant kod =
                        m_rows.value(r, QStringLiteral("KOD%1").arg(m_objects.attached()[j]));
                    // A null membership leaves its field unset in that record.
                    if (!kod.isNull())
                        t.setNumber(j + 2, kod.toDouble());
                }
            }
        },
        QStringLiteral("Ошибка при создании файла. Повторите..."));
}

// Runs in order: start the flow, refuse under a filter, check the directory is unchanged, read
// every row, store each object, flag the other programs, reopen at the former last row, and show
// the protocol. After that it reports either the stop message or the objects whose memberships
// were dropped.
bool ObjectsExchange::importObjects() {
    m_flow.startImport();
    if (m_objects.filter().isActive()) {
        m_prompter.error(QStringLiteral("На справочнике действует фильтр\r\nИмпорт запрещен"));
        return false;
    }
    if (!m_objects.unchanged(true))
        return false;
    std::vector<ObjectRecord> records;
    // k is fixed at the first row as the smaller of the file's Kod field count and the attached
    // directory count. With 5 Kod fields and 3 attached directories k = 3, and the extra fields
    // are ignored.
    int k = -1;
    if (!m_flow.readFile([&](DbfTable& t) {
            if (k < 0)
                k = qMin(t.fieldCount() - 2, int(m_objects.attached().size()));
            ObjectRecord r{t.number(0), t.text(1), {}, t.text(0).trimmed()};
            for (int j = 0; j < k; ++j) {
                // The value is truncated to an integer: 12.7 becomes 12, while 0 or a negative
                // value becomes a null membership.
                const qint64 kod = qint64(t.number(j + 2));
                r.kods << (kod > 0 ? QVariant(double(kod)) : QVariant());
            }
            records.push_back(r);
        }))
        return false;

    // The code of the last row shown before the import, or null when the directory was empty;
    // reopenAt uses it to position the view afterwards.
    const QVariant lastBefore = m_rows.isEmpty()
                                    ? QVariant()
                                    : m_rows.value(m_rows.count() - 1, QStringLiteral("KODFOLDER"));
    int lost = 0;
    QString stop;
    const int total = int(records.size());
    m_flow.progress(0, total);
    try {
        m_objects.readFull();
        // Positions continue from the last one in the full list. With a last npp of 40 and nppStep
        // 10, the records get 50, 60 and so on.
        double npp = m_objects.m_full.empty() ? 0 : m_objects.m_full.back().npp;
        static const QRegularExpression integ(QStringLiteral("INTEGELM_(\\d{1,2})"));
        std::set<double> fileCodes;
        for (const ObjectRecord& r : records)
            fileCodes.insert(r.code);
        FreshCodes fresh(m_objects.maxCode(), std::move(fileCodes));
        int done = 0;
        for (ObjectRecord& r : records) {
            npp += m_objects.m_state.nppStep;
            const int position = TruncToInt(npp, m_prompter);
            bool membershipLost = false;
            // A code below 1 is no object code (0 leaves a slot of a table empty): it is
            // replaced like a taken one.
            const std::optional<double> own =
                r.code > 0 ? std::optional<double>(r.code) : std::nullopt;
            m_flow.store(r.name, r.codeRead, own, fresh, [&](double code) {
                // A membership in a node its directory lacks is dropped, one at a time,
                // so the attempts end.
                for (int attempt = 0;; ++attempt) {
                    try {
                        RunInTransaction(m_dm.dbMain, [&] {
                            m_objects.insertObject(position, code, r.name, r.kods);
                        });
                        return;
                    } catch (const DbError& e) {
                        // Rights errors and taken-code errors are rethrown unchanged, so store and
                        // the outer handler deal with them.
                        if (IsRightsError(e.message(), e.sqlCode()) ||
                            DirectoryExchange::isTakenCode(e))
                            throw;
                        // The capture is the directory number; indexOf maps it to its place in
                        // kods. With INTEGELM_7 and attached() = {3, 7}, j = 1 and kods[1] is
                        // cleared.
                        const auto match = integ.match(e.message());
                        const int j = match.hasMatch()
                                          ? m_objects.attached().indexOf(match.captured(1).toInt())
                                          : -1;
                        // The error is rethrown when the message names no attached directory, the
                        // position lies beyond the memberships read, or that membership is already
                        // cleared, because the same error would otherwise repeat forever.
                        if (j < 0 || j >= r.kods.size() || r.kods[j].isNull() || attempt > k + 1)
                            throw;
                        r.kods[j] = QVariant();
                        membershipLost = true;
                    }
                }
            });
            // Counts objects that lost at least one membership, not the memberships themselves.
            lost += membershipLost ? 1 : 0;
            m_flow.progress(++done, total);
        }
    } catch (const DbError& e) {
        RollbackQuietly(m_dm.dbMain);
        stop = m_flow.failureText(e, m_objects.userName());
    }
    m_flow.hideProgress();
    try {
        // Runs after a stop too, because the objects stored before it are already committed.
        RunInTransaction(m_dm.dbMain, [&] {
            m_objects.m_flags.FlagChangeForOthers(QStringLiteral("spOneUELM"));
        });
    } catch (const DbError&) {
        // The objects are stored; the others see them at their next change check.
    }
    try {
        m_objects.reopenAt(lastBefore);
    } catch (const DbError& e) {
        m_prompter.error(e.message());
    }
    m_flow.showProtocol();
    if (!stop.isEmpty()) {
        m_prompter.error(stop);
        return false;
    }
    // total is the number of file records, including those stored under new codes.
    if (lost > 0)
        m_prompter.info(QStringLiteral("Загружено объектов: %1\r\nУ %2 из них не сохранена "
                                       "принадлежность: в справочниках независимых объектов нет "
                                       "указанных кодов")
                            .arg(total)
                            .arg(lost));
    return true;
}
