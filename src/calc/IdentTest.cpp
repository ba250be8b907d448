/*
 * Tests the identification of a table. Indicator, object and period codes are checked in the row
 * identification sheet, the column identification sheet and the title of each instance sheet.
 * Codes are looked up in the data module's directories, and problems are written into the protocol
 * through report, which counts them. run narrows the aggregation query, loads the directories and
 * runs testRows and testColumns before testSheet, because the per-sheet test depends on whether
 * rows or columns already carried objects and periods. checkObjectSlot also clears an object type
 * left without a code. A scope guard restores the query text and the view however run is left.
 */
#include "calc/IdentTest.h"

#include "core/AppContext.h"
#include "table/ExchangeView.h"
#include "core/Helpers.h"
#include "table/IdentModel.h"
#include "core/Prompter.h"
#include "table/TableLayout.h"
#include "core/db/TdmMSSQL.h"
#include "book/model/CellAddress.h"
#include "book/model/Workbook.h"

#include <cmath>
#include <initializer_list>
#include <utility>

using namespace TableLayout;

namespace {

// A double-quote character, used to wrap names and values in protocol lines.
const QString Q = QStringLiteral("\"");

// Whether a look-up query of the data module finds a row for the given parameters.
bool Finds(DbStatement& q, std::initializer_list<std::pair<QString, QVariant>> params) {
    // Parameters are set on the shared statement before each open, and the statement is closed
    // again, so the same query can be reused for the next code.
    for (const auto& [name, value] : params)
        q.setParam(name, value);
    q.open();
    const bool found = !q.isEmpty();
    q.close();
    return found;
}

QString numberText(double x) {
    // Whole values below 1e15 are printed without decimals: 12.0 becomes "12", while 12.5 becomes
    // "12.5" through up to 15 significant digits.
    if (x == std::trunc(x) && std::fabs(x) < 1e15)
        return QString::number(x, 'f', 0);
    return QString::number(x, 'g', 15);
}

// Column and title messages spell "ГРАНИЦA" with a Latin A.
QString latinA(const QString& text) {
    QString s = text;
    // Only the singular form followed by a blank is replaced; "ГРАНИЦЫ" and "ГРАНИЦЕ" stay
    // unchanged.
    return s.replace(QStringLiteral("ГРАНИЦА "), QStringLiteral("ГРАНИЦ") + u'A' + u' ');
}

bool isYearFormat(const Sheet& s, int row, int col) {
    // A bound cell with the General number format is read as a year number; any other format is
    // expected to be a date.
    return s.format(row, col).numberFormat == QLatin1String("General");
}

// A date bound read as the period functions read it: the month between the separators,
// the year in the last four characters.
struct DateBound {
    // This stays false unless both the month and the year were parsed.
    bool read = false;
    int month = 0;
    int year = 0;
};

} // namespace

IdentTest::IdentTest(IdentModel& model, TdmMSSQL& dm, Prompter& prompter, ExchangeView& view,
                     ProtocolText& protocol)
    : m_model(model), m_dm(dm), m_prompter(prompter), m_view(view), m_protocol(protocol) {}

void IdentTest::report(const QString& line) {
    // Every protocol error goes through here, so the count returned by run equals the number of
    // report calls.
    ++m_errors;
    m_protocol.addLine(line);
}

QString IdentTest::columnName(int sheet, int col) const {
    const QString heading = m_model.book().sheet(sheet).colHeading(col);
    // Without a heading, the column's own letter name is used.
    return heading.isEmpty() ? ::columnName(col) : heading;
}

QString IdentTest::prefix(const Place& at) const {
    switch (at.zone) {
    case Zone::Rows:
        return QStringLiteral("БОКОВИК:  строка  ") + QString::number(at.row);
    case Zone::Columns:
        return QStringLiteral("ШАПКА:  строка  ") + QString::number(at.row);
    case Zone::Title:
        break;
    }
    // The title form also names the instance sheet by its number.
    return QStringLiteral("ЗАГОЛОВОК  ") + QString::number(at.sheet) +
           QStringLiteral("-го  листа:  строка  ") + QString::number(at.row);
}

void IdentTest::loadDirectories() {
    LoadStoragePeriods(m_dm, m_periods);
    DbStatement& nast = m_dm.query(QStringLiteral("quNast"));
    nast.open();
    // An empty result leaves the name empty; checkObject then reports that the directory of
    // subordinate objects is missing.
    m_objectsName = nast.isEmpty() ? QString() : nast.value(QStringLiteral("NAMEELM")).toString();
    nast.close();
    // Aggregation names are rebuilt on each run, keyed by their number with trimmed names.
    m_aggregations.clear();
    DbStatement& agr = m_dm.query(QStringLiteral("quSpisAgr"));
    agr.open();
    for (agr.first(); !agr.eof(); agr.next())
        m_aggregations.insert(agr.value(QStringLiteral("NUMAGR")).toInt(),
                              agr.value(QStringLiteral("NAMEAGR")).toString().trimmed());
    agr.close();
}

void IdentTest::checkIndicator(const Place& at, double x) {
    const QString column = Q + at.column + Q;
    // Values from 2^31 up, or down to -2^31, are reported as too large and never looked up. For
    // example, 2147483648 is refused while 2147483647 is searched.
    if (std::fabs(x) >= 2147483648.0) {
        m_prompter.error(QStringLiteral("Слишком большое вещественное число"));
        const QString tail = numberText(x) + QStringLiteral("  БОЛЬШЕ  МАКСИМАЛЬНО  ВОЗМОЖНОГО");
        switch (at.zone) {
        case Zone::Rows:
            report(prefix(at) + QStringLiteral(",  столбец  ") + column +
                   QStringLiteral("  -  КОД  ПОКАЗАТЕЛЯ  ") + tail);
            break;
        case Zone::Columns:
            report(prefix(at) + QStringLiteral(",  столбец  ") + column +
                   QStringLiteral("  -  КОД ПОКАЗАТЕЛЯ  ") + tail);
            break;
        case Zone::Title:
            report(QStringLiteral("ЗАГОЛОВОК  ") + QString::number(at.sheet) +
                   QStringLiteral("-го  листа:  строка  ") + Q + QString::number(at.row) +
                   QStringLiteral(", столбец ") + at.column + Q +
                   QStringLiteral("  -  КОД  ПОКАЗАТЕЛЯ  ") + tail);
            break;
        }
        return;
    }
    // The fraction is dropped before the look-up, so 12.7 is searched as code 12.
    const int code = int(std::trunc(x));
    if (Finds(m_dm.query(QStringLiteral("quFindPok")), {{QStringLiteral("KODELMT"), code}}))
        return;
    const QString missing = QStringLiteral("  ОТСУТСТВУЕТ  В  СПРАВОЧНИКЕ");
    switch (at.zone) {
    case Zone::Rows:
    case Zone::Title:
        report(prefix(at) + QStringLiteral(",  столбец  ") + column +
               QStringLiteral("  -  КОД  ПОКАЗАТЕЛЯ  ") + QString::number(code) + missing);
        break;
    // The column zone has its own wording and does not use prefix.
    case Zone::Columns:
        report(QStringLiteral("ШАПКА: строка ") + QString::number(at.row) +
               QStringLiteral(",  столбец  ") + column + QStringLiteral("  -  КОД ПОКАЗАТЕЛЯ ") +
               QString::number(code) + missing);
        break;
    }
}

void IdentTest::checkObjectSlot(const Place& at, int sheet, int row, int col, int typeRow,
                                int typeCol, bool* found) {
    Workbook& book = m_model.book();
    const Sheet& s = book.sheet(sheet);
    const double code = s.number(row, col);
    const int type = int(s.number(typeRow, typeCol));
    // A zero code with a non-zero type has its type reset to 0 in the workbook, so the test can
    // change the table.
    if (code == 0) {
        if (type != 0) {
            book.setNumber(sheet, typeRow, typeCol, 0);
            // A row of subordinate objects hidden by the view option is not one any more.
            if (at.zone == Zone::Rows && type == kObjectsDirectoryType && m_showSubordinate)
                for (int k = 1; k <= m_model.instanceCount(); ++k)
                    book.sheet(k).setRowHidden(row, false);
        }
        return;
    }
    // Negative codes are neither checked nor counted as objects.
    if (code < 0)
        return;
    *found = true;
    checkObject(at, code, type);
}

void IdentTest::checkObject(const Place& at, double code, int type) {
    const QString p = prefix(at) + QStringLiteral(",  столбец  ") + Q + at.column + Q;
    const QString codeText = numberText(code);
    // The type picks the one directory searched: none, the objects directory, or else an
    // aggregation whose number is the type.
    const SlotDirectory directory = slotDirectory(type);
    if (directory == SlotDirectory::Untyped) {
        // The code is kept and reported; the expansion refuses it alike.
        report(p + QStringLiteral("  -  КОД  ОБЪЕКТА  ") + codeText +
               QStringLiteral("  БЕЗ  ТИПА  СПРАВОЧНИКА"));
        return;
    }
    if (directory == SlotDirectory::Objects) {
        // An object code is searched by KODFOLDER in the objects directory.
        if (Finds(m_dm.query(QStringLiteral("quFindElm")), {{QStringLiteral("KODFOLDER"), code}}))
            return;
        if (IsBlank(m_objectsName))
            report(p + QStringLiteral("  -  КОД ОБЪЕКТА  ") + codeText +
                   QStringLiteral(",  НЕТ СПРАВОЧНИКА ПОДЧИНЕННЫХ ОБЪЕКТОВ") + Q);
        else
            report(p +
                   (at.zone == Zone::Title ? QStringLiteral("  -  КОД ОБЪЕКТА  ")
                                           : QStringLiteral("  -  КОД  ОБЪЕКТА  ")) +
                   codeText + QStringLiteral("  НЕ  НАЙДЕН  В  СПРАВОЧНИКЕ  ") + Q +
                   m_objectsName.trimmed() + Q);
        return;
    }
    // The code is searched together with the type as NUMAGR, which relies on the narrowed query
    // text set by run.
    if (Finds(m_dm.query(QStringLiteral("quFindAgr")),
              {{QStringLiteral("KODFOLDER"), code}, {QStringLiteral("NUMAGR"), type}}))
        return;
    // The message names the aggregation when its type is known and otherwise says no directory
    // holds the code.
    if (m_aggregations.contains(type))
        report(p + QStringLiteral("  -  КОД  ОБЪЕКТА  ") + codeText +
               QStringLiteral("  НЕ НАЙДЕН В СПРАВОЧНИКЕ  ") + Q + m_aggregations.value(type) + Q);
    else
        report(p + QStringLiteral("  -  КОД  ОБЪЕКТА  ") + codeText +
               QStringLiteral("  НЕ НАЙДЕН НИ В ОДНОМ СПРАВОЧНИКЕ"));
}

void IdentTest::checkPeriod(const Place& at, int sheet, int startRow, int startCol, int endRow,
                            int endCol) {
    const Sheet& s = m_model.book().sheet(sheet);
    const QString startEntry = s.entry(startRow, startCol).trimmed();
    const QString endEntry = s.entry(endRow, endCol).trimmed();
    // Each bound is classed as a year or a date separately, so the two bounds can be of different
    // kinds.
    const bool startYear = isYearFormat(s, startRow, startCol);
    const bool endYear = isYearFormat(s, endRow, endCol);
    auto say = [&](const QString& message) {
        // Messages in the column and title zones go through latinA; those in the row zone keep the
        // Cyrillic letter.
        const QString text = at.zone == Zone::Rows ? message : latinA(message);
        switch (at.zone) {
        case Zone::Rows:
            report(QStringLiteral("БОКОВИК:  строка  ") + QString::number(at.row) + Q +
                   QStringLiteral("  - ") + text);
            break;
        case Zone::Columns:
            report(QStringLiteral("ШАПКА:  столбец  ") + Q + at.column + Q +
                   QStringLiteral("  - ") + text);
            break;
        case Zone::Title:
            report(QStringLiteral("ЗАГОЛОВОК ") + QString::number(at.sheet) +
                   QStringLiteral("-го  листа: ") + text);
            break;
        }
    };
    const bool startSet = !startEntry.isEmpty();
    const bool endSet = !endEntry.isEmpty();
    if (startSet && endSet && startYear != endYear)
        say(QStringLiteral("ВЕРХНЯЯ и НИЖНЯЯ ГРАНИЦЫ ПЕРИОДОВ РАЗНЫХ ВИДОВ"));
    // Bounds that are dates give 0 here and take no part in the year checks.
    const int startValue = startYear ? int(s.number(startRow, startCol)) : 0;
    const int endValue = endYear ? int(s.number(endRow, endCol)) : 0;
    // Years are looked up in the long-term periods, dates in the operational ones.
    if (startYear && startValue != 0 && YearPosition(startValue, m_periods.dolg) == 0)
        say(QStringLiteral("НИЖНЯЯ ГРАНИЦА ПЕРИОДА НЕ ОПИСАНА В СИСТЕМЕ"));
    if (endYear && endValue != 0 && YearPosition(endValue, m_periods.dolg) == 0)
        say(QStringLiteral("ВЕРХНЯЯ ГРАНИЦА ПЕРИОДА НЕ ОПИСАНА В НАСТРОЙКЕ"));
    if (startYear && endYear && startValue != 0 && endValue != 0 && endValue < startValue)
        say(QStringLiteral("ВЕРХНЯЯ ГРАНИЦА ПЕРИОДА МЕНЬШЕ НИЖНЕЙ"));

    const QChar sep = AppContext::systemDateSeparator();
    auto readDate = [&](int row, int col, const QString& entry, const QString& which,
                        const QString& bound) {
        DateBound d;
        const QString format = s.format(row, col).numberFormat;
        // A date bound whose format contains neither the system separator nor the application's
        // separator is reported as not a date and is not parsed.
        if (!format.contains(sep) && !format.contains(AppContext::dateSeparator())) {
            say(QStringLiteral("В ") + which +
                QStringLiteral(" ГРАНИЦЕ ПЕРИОДА ОБНАРУЖЕНА НЕ ДАТА"));
            return d;
        }
        // Only the system separator is searched in the entry text. With separator '.',
        // "15.03.2024" yields month 3 from between the separators and year 2024 from the last four
        // characters.
        const qsizetype first = entry.indexOf(sep);
        const qsizetype second = first < 0 ? -1 : entry.indexOf(sep, first + 1);
        bool monthOk = false;
        bool yearOk = false;
        // Without two separators the month stays unparsed, so the date is reported as wrong.
        if (second > first)
            d.month = entry.mid(first + 1, second - first - 1).toInt(&monthOk);
        d.year = entry.right(4).toInt(&yearOk);
        if (!monthOk || !yearOk) {
            say(QStringLiteral("НЕПРАВИЛЬНАЯ ДАТА В ") + which +
                QStringLiteral(" ГРАНИЦЕ ПЕРИОДА"));
            return d;
        }
        // A parsed date still counts as read when its year is not in the operational periods, so
        // the order check below can run.
        d.read = true;
        if (YearPosition(d.year, m_periods.oper) == 0)
            say(bound + QStringLiteral(" ГРАНИЦА ПЕРИОДА НЕ ОПИСАНА В СИСТЕМЕ"));
        return d;
    };
    DateBound startDate, endDate;
    if (!startYear && startSet)
        startDate = readDate(startRow, startCol, startEntry, QStringLiteral("НИЖНЕЙ"),
                             QStringLiteral("НИЖНЯЯ"));
    if (!endYear && endSet)
        endDate = readDate(endRow, endCol, endEntry, QStringLiteral("ВЕРХНЕЙ"),
                           QStringLiteral("ВЕРХНЯЯ"));
    // Dates are compared by year first and then by month, so 05.2024 after 03.2024 passes while
    // 01.2024 does not.
    if (startDate.read && endDate.read && startDate.year > 0 && endDate.year > 0 &&
        (endDate.year < startDate.year ||
         (endDate.year == startDate.year && endDate.month < startDate.month)))
        say(QStringLiteral("ВЕРХНЯЯ ГРАНИЦА ПЕРИОДА МЕНЬШЕ НИЖНЕЙ"));
}

// Each body row steps the progress once and is checked for three indicator codes, five object
// slots and its period.
void IdentTest::testRows() {
    const int sheet = m_model.rowIdentSheet();
    const Sheet& s = m_model.book().sheet(sheet);
    const int lastRow = s.lastRow();
    for (int r = m_model.firstBodyRow(); r <= lastRow; ++r) {
        m_view.stepProgress();
        for (Slot code : {Slot::IndicatorCode, Slot::Attr1Code, Slot::Attr2Code}) {
            // Only positive values are checked, so blank, zero and negative indicator slots are
            // skipped.
            const double x = s.number(r, rowSlotColumn(code));
            if (x > 0)
                checkIndicator(
                    {Zone::Rows, r, columnName(sheet, rowSlotColumn(Slot(int(code) + 1)))}, x);
        }
        // Index -1 stands for the main object and its type, and 0 to 3 for the four cuts.
        for (int i = -1; i < 4; ++i) {
            const Slot code = i < 0 ? Slot::Object : cutSlot(i);
            const Slot type = i < 0 ? Slot::ObjectType : cutTypeSlot(i);
            checkObjectSlot({Zone::Rows, r, columnName(sheet, rowSlotColumn(code))}, sheet, r,
                            rowSlotColumn(code), r, rowSlotColumn(type), &m_objectSeen);
        }
        // The period is checked when either bound has text, and that sets m_periodSeen for
        // testSheet.
        if (!s.text(r, rowSlotColumn(Slot::PeriodStart)).trimmed().isEmpty() ||
            !s.text(r, rowSlotColumn(Slot::PeriodEnd)).trimmed().isEmpty()) {
            m_periodSeen = true;
            checkPeriod({Zone::Rows, r, {}}, sheet, r, rowSlotColumn(Slot::PeriodStart), r,
                        rowSlotColumn(Slot::PeriodEnd));
        }
    }
}

void IdentTest::testColumns() {
    const int sheet = m_model.colIdentSheet();
    const Sheet& s = m_model.book().sheet(sheet);
    const int lastCol = s.lastCol();
    for (int c = kFirstDataCol; c <= lastCol; ++c) {
        m_view.stepProgress();
        const QString name = columnName(sheet, c);
        for (Slot code : {Slot::IndicatorCode, Slot::Attr1Code, Slot::Attr2Code}) {
            // On the column identification sheet the slots are rows, one set per column.
            const int row = m_model.colSlotRow(code);
            const double x = s.number(row, c);
            if (x > 0)
                checkIndicator({Zone::Columns, row, name}, x);
        }
        // As in testRows, the main object comes first and then four cuts, each with its own type
        // row.
        for (int i = -1; i < 4; ++i) {
            const int row = m_model.colSlotRow(i < 0 ? Slot::Object : cutSlot(i));
            const int typeRow = m_model.colSlotRow(i < 0 ? Slot::ObjectType : cutTypeSlot(i));
            checkObjectSlot({Zone::Columns, row, name}, sheet, row, c, typeRow, c, &m_objectSeen);
        }
        // The protocol position of a column period is the row of its start slot.
        const int startRow = m_model.colSlotRow(Slot::PeriodStart);
        const int endRow = m_model.colSlotRow(Slot::PeriodEnd);
        if (!s.text(startRow, c).trimmed().isEmpty() || !s.text(endRow, c).trimmed().isEmpty()) {
            m_periodSeen = true;
            checkPeriod({Zone::Columns, startRow, name}, sheet, startRow, c, endRow, c);
        }
    }
}

void IdentTest::testSheet(int k) {
    m_view.stepProgress();
    const QString kind = m_model.titleKind(k).trimmed();
    const Sheet& s = m_model.book().sheet(k);
    const QString column = columnName(k, kTitleValueCol);
    // Only the title kinds "Объект" and "Разрез…" carry objects, and only "Период" carries a
    // period.
    const bool objectKind =
        kind == QStringLiteral("Объект") || kind.startsWith(QStringLiteral("Разрез"));
    // Indicator codes in the title are checked only for the kinds "Признак" and "Показатель".
    if (kind == QStringLiteral("Признак") || kind == QStringLiteral("Показатель")) {
        for (TitleRow r : {TitleRow::Indicator, TitleRow::Attr1, TitleRow::Attr2}) {
            const double x = s.number(int(r), kTitleValueCol);
            if (x > 0)
                checkIndicator({Zone::Title, int(r), column, k}, x);
        }
    }
    const QString noObjects =
        QString::number(k) + QStringLiteral("-й лист не идентифицирован объектами");
    const QString noPeriods =
        QString::number(k) + QStringLiteral("-й лист не идентифицирован периодами");
    // For other kinds, a missing object is reported when no row or column carried one.
    if (!objectKind && !m_objectSeen)
        report(noObjects);
    if (kind != QStringLiteral("Период") && !m_periodSeen)
        report(noPeriods);
    if (objectKind) {
        bool sheetObject = false;
        // The title rows from Object to Cut4 are checked, with each type in kTitleExtraCol of the
        // same row.
        for (int i = int(TitleRow::Object); i <= int(TitleRow::Cut4); ++i)
            checkObjectSlot({Zone::Title, i, column, k}, k, i, kTitleValueCol, i, kTitleExtraCol,
                            &sheetObject);
        // An object sheet is reported only when neither its title nor any row or column carried an
        // object.
        if (!sheetObject && !m_objectSeen)
            report(noObjects);
    }
    if (kind == QStringLiteral("Период")) {
        const int start = int(TitleRow::PeriodStart);
        const int end = int(TitleRow::PeriodEnd);
        // A title with both bounds blank is checked anyway when rows or columns carried a period;
        // checkPeriod then finds nothing to read.
        if (s.text(start, kTitleValueCol).trimmed().isEmpty() &&
            s.text(end, kTitleValueCol).trimmed().isEmpty() && !m_periodSeen)
            report(noPeriods);
        else
            checkPeriod({Zone::Title, start, column, k}, k, start, kTitleValueCol, end,
                        kTitleValueCol);
    }
}

int IdentTest::run(const QString& tableCaption) {
    Workbook& book = m_model.book();
    // The counter and both flags are reset, so results of an earlier run do not leak into this
    // one.
    m_errors = 0;
    m_objectSeen = false;
    m_periodSeen = false;
    const QString status = m_view.statusText();
    m_protocol.start(QStringLiteral("Протокол тестирования идентификации"),
                     QStringLiteral("Таблица: ") + tableCaption + QStringLiteral("\r\n"));
    m_view.suspendUpdates(true);
    m_view.setStatusText(QStringLiteral("Тестирование идентификации"));
    // The progress total is the used rows and columns of the identification sheets plus the sheet
    // count, matching the stepProgress calls of the three tests.
    m_view.showProgress(book.sheet(m_model.rowIdentSheet()).lastRow() +
                        book.sheet(m_model.colIdentSheet()).lastCol() + book.sheetCount());
    // A code is looked up in the one directory its type names.
    DbStatement& findAgr = m_dm.query(QStringLiteral("quFindAgr"));
    const QStringList agrText = findAgr.sql();
    QStringList narrowed = agrText;
    // The NUMAGR filter is appended to the second line of the statement text, and only when the
    // text has more than one line.
    if (narrowed.size() > 1)
        narrowed[1] += QStringLiteral(" and NUMAGR = :NUMAGR");
    // The guard is built before the narrowed text is set, so the original text, updates, status
    // and progress bar come back on every exit, exceptions included.
    const struct Restore {
        IdentTest& test;
        DbStatement& query;
        QStringList text;
        QString status;
        ~Restore() {
            query.setSql(text);
            test.m_view.suspendUpdates(false);
            test.m_view.setStatusText(status);
            test.m_view.hideProgress();
        }
    } restore{*this, findAgr, agrText, status};
    findAgr.setSql(narrowed);

    // Directories are loaded before any test, since checkPeriod and checkObject read the periods,
    // the objects name and the aggregations.
    loadDirectories();
    testRows();
    testColumns();
    // Title sheets are tested last, after the flags from rows and columns are final.
    for (int k = 1; k <= m_model.instanceCount(); ++k)
        testSheet(k);
    if (m_errors == 0)
        m_prompter.info(QStringLiteral("Ошибки в идентификации не обнаружены"));
    return m_errors;
}
