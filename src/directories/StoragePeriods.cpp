/*
 * Keeps the storage-period lists that NAST holds as fixed-width year fields: it splits and joins
 * those fields, loads them into the shared lists and reloads them when another program raises this
 * program's flag. It also maps years to 1-based positions and reads the begin and end entries of
 * period slots as months and years.
 */
#include "directories/StoragePeriods.h"

#include "core/Helpers.h"
#include "core/db/DbError.h"
#include "core/db/DbProcedure.h"
#include "core/db/DbStatement.h"
#include "core/db/DbTransaction.h"
#include "core/db/InstanceRows.h"
#include "core/db/TdmMSSQL.h"

#include <algorithm>
#include <optional>

namespace {

// Trims the text and returns nullopt when it is not an integer: " 95 " gives 95.
std::optional<int> toInteger(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// Code 0 and class EConvertError, so handlers of DbError also receive field conversion failures.
DbError conversionError(const QString& text) {
    return DbError(QStringLiteral("'%1' не является целым числом").arg(text), 0,
                   QStringLiteral("EConvertError"));
}

} // namespace

void PeriodList::append(int year) {
    texts << QString::number(year);
    years << year;
}

void PeriodList::removeLast() {
    if (isEmpty())
        return;
    texts.removeLast();
    years.removeLast();
}

void PeriodList::replace(int index, int year) {
    texts[index] = QString::number(year);
    years[index] = year;
}

// Each text is padded to 4 characters, so the result is 4 characters per entry.
QString PeriodList::fieldText() const {
    QString field;
    for (const QString& text : texts)
        field += PadRight(text, kFieldWidth);
    return field;
}

// Reads 4-character slices until a blank one or until 50 entries. From "20042005    2007" it takes
// 2004 and 2005; the blank third slice ends the list, so 2007 is never read.
PeriodList PeriodList::fromField(const QString& field) {
    PeriodList list;
    for (int i = 0; i < kMaxYears; ++i) {
        const QString part = field.mid(i * kFieldWidth, kFieldWidth);
        if (IsBlank(part))
            break;
        const std::optional<int> year = toInteger(part);
        if (!year)
            throw conversionError(part);
        list.texts << part.trimmed();
        list.years << *year;
    }
    return list;
}

// A function-local static, created on first use and shared by every caller.
StoragePeriods& CurrentStoragePeriods() {
    static StoragePeriods lists;
    return lists;
}

// Without a NAST row both fields stay empty and the lists become empty. fromFields converts both
// fields before the assignment, so a conversion error leaves into as it was.
void LoadStoragePeriods(TdmMSSQL& dm, StoragePeriods& into) {
    DbStatement& nast = dm.query(QStringLiteral("quNast"));
    nast.open();
    QString dolg, oper;
    if (!nast.eof()) {
        dolg = nast.value(QStringLiteral("GodDolg")).toString();
        oper = nast.value(QStringLiteral("GodOper")).toString();
    }
    nast.close();
    into = StoragePeriods::fromFields(dolg, oper);
}

void FlagStoragePeriodsChanged(TdmMSSQL& dm) {
    const std::optional<double> key = dm.instanceKey();
    DbProcedure& one = dm.storedProc(QStringLiteral("spOneUNAST"));
    one.clearParams();
    // Without a USERS row of its own (a batch run) every program is told.
    one.setParam(QStringLiteral("KOD_USER"), key ? *key : 0.0);
    one.execute();
}

// Without an instance key, only empty lists trigger a reload.
bool RefreshStoragePeriods(TdmMSSQL& dm, StoragePeriods& lists) {
    const std::optional<double> key = dm.instanceKey();
    bool stale = lists.dolg.isEmpty() && lists.oper.isEmpty();
    if (key) {
        stale = stale || InstanceRows::flagRaised(dm.dbMain, *key, QStringLiteral("PNAST"));
    }
    if (!stale)
        return false;
    // The flag goes down first: a change made while the lists are read raises it again.
    if (key) {
        DbProcedure& zero = dm.storedProc(QStringLiteral("spZeroUNAST"));
        zero.clearParams();
        zero.setParam(QStringLiteral("KOD_USER"), *key);
        RunInTransaction(dm.dbMain, [&] { zero.execute(); });
    }
    try {
        LoadStoragePeriods(dm, lists);
    } catch (...) {
        // Clearing the lists makes the next call see them empty and read them again.
        lists = StoragePeriods{};
        throw;
    }
    return true;
}

int YearPosition(int year, const PeriodList& list) {
    if (year == 0)
        return 0;
    // 1-based: the index IndexInArray finds, plus one.
    return IndexInArray(list.years, year) + 1;
}

// Example: years 2005, 2003, 2005, 2010 with the range 2003 to 2006 give wanted 2003, 2005 and
// positions 2, 1, 3.
QList<int> YearRangePositions(int beginYear, int endYear, const PeriodList& list) {
    QList<int> positions;
    if (beginYear > endYear)
        return positions;
    // Walk the list per year it holds rather than per year of the range, so a
    // wide range costs no more than a narrow one.
    QList<int> wanted;
    for (int year : list.years)
        if (year >= beginYear && year <= endYear && !wanted.contains(year))
            wanted << year;
    std::sort(wanted.begin(), wanted.end());
    for (int year : wanted)
        for (int i = 0; i < list.count(); ++i)
            if (list.years[i] == year)
                positions << i + 1;
    return positions;
}

QString MonthEntry(int month, int year, QChar separator) {
    // MonthEntry(3, 2004) gives "3/2004", and year 95 gives "3/0095".
    return QString::number(month) + separator + QString::number(year).rightJustified(4, '0');
}

PeriodBounds ParsePeriodBounds(const QString& beginEntry, const QString& endEntry,
                               QChar separator) {
    const QString begin = beginEntry.trimmed();
    const QString end = endEntry.trimmed();
    if (IsBlank(begin))
        return {};
    // The month sits between the first and the second separator; a date entry
    // with one separator only has no month and is unreadable.
    auto monthOf = [separator](const QString& entry) {
        // "1.3.2004" leaves "3.2004" after the first separator; the text before the next separator
        // is "3", giving month 3.
        const QString rest = entry.mid(entry.indexOf(separator) + 1);
        const qsizetype next = rest.indexOf(separator);
        return toInteger(next < 0 ? QString() : rest.left(next));
    };
    // The last four characters: "1.3.2004" gives 2004.
    auto yearOf = [](const QString& entry) { return toInteger(RightPart(entry, 4)); };

    // Month and year of one entry into the bounds; false when either is no number.
    auto read = [&](const QString& entry, int& month, int& year) {
        const auto m = monthOf(entry);
        const auto y = yearOf(entry);
        if (!m || !y)
            return false;
        month = *m;
        year = *y;
        return true;
    };
    PeriodBounds bounds;
    if (begin.contains(separator)) {
        if (!read(begin, bounds.beginMonth, bounds.beginYear))
            return {};
        // In date form, an end entry without a separator is ignored and the end stays 0.
        if (!IsBlank(end) && end.contains(separator) && !read(end, bounds.endMonth, bounds.endYear))
            return {};
        return bounds;
    }
    // Yearly form: "2004" gives begin year 2004 with both months 0.
    const auto year = yearOf(begin);
    if (!year)
        return {};
    bounds.beginYear = *year;
    if (!IsBlank(end)) {
        const auto endYear = yearOf(end);
        if (!endYear)
            return {};
        bounds.endYear = *endYear;
    }
    return bounds;
}
