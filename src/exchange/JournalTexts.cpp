/*
 * Builds the texts the journal windows show: times, table names, store lines, value places,
 * changes and undo reports. Only TableNames reads the database, taking the CAT catalogue inside a
 * transaction on dbTab; the other functions only format, taking the hash it returns, so a code
 * without a name falls back to the bare number.
 */
#include "exchange/JournalTexts.h"

#include "core/db/DbStatement.h"
#include "core/db/DbTransaction.h"
#include "core/db/TdmMSSQL.h"

namespace JournalTexts {

QString notKept() {
    return QStringLiteral("Журнал изменений фондов данных в этой базе данных не ведется");
}

QString timeText(const QDateTime& time) {
    // Day first with a 24-hour clock and seconds.
    return time.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

QHash<int, QString> TableNames(TdmMSSQL& dm) {
    QHash<int, QString> names;
    DbStatement& st = dm.query(QStringLiteral("quCommonTAB"));
    RunInTransaction(dm.dbTab, [&] {
        // Closing and clearing first lets the shared named statement be reused whatever it ran
        // last.
        st.close();
        st.clearParams();
        st.setSql(QStringLiteral("SELECT KODELMT, NAMEFOLDER FROM CAT"));
        st.open();
        for (st.first(); !st.eof(); st.next())
            names.insert(st.value(0).toInt(), st.value(1).toString().trimmed());
        st.close();
    });
    return names;
}

QString tableText(int kodElmt, const QHash<int, QString>& names) {
    // A code of zero or less gives an empty text, which storeLine then leaves out.
    if (kodElmt <= 0)
        return {};
    const auto found = names.constFind(kodElmt);
    if (found == names.constEnd())
        return QStringLiteral("таблица %1").arg(kodElmt);
    return QStringLiteral("%1 «%2»").arg(kodElmt).arg(found.value());
}

QString storeTableText(const FundJournal::Store& s, const QHash<int, QString>& names) {
    QString table = tableText(s.kodElmt, names);
    // A store that took another back names it, after a comma only when a table text comes first;
    // kodElmt 0 with undoOf 12 gives the undo part alone.
    if (s.undoOf > 0)
        table += (table.isEmpty() ? QString() : QStringLiteral(", ")) +
                 QStringLiteral("отмена загрузки %1").arg(s.undoOf);
    return table;
}

QString againNote(qint64 store, qint64 by) {
    return QStringLiteral("Загрузка %1 уже отменена загрузкой %2.").arg(store).arg(by);
}

QString placeText(const FundJournal::Place& p) {
    // Fund codes from OperElm on are the object tables; only OperAgr and OperElm are operational,
    // every other one is long-term.
    const bool objects = p.fund >= int(FundTable::OperElm);
    const bool operational = p.fund == int(FundTable::OperAgr) || p.fund == int(FundTable::OperElm);
    QString text =
        (operational ? QStringLiteral("Оперативный фонд") : QStringLiteral("Долгосрочный фонд")) +
        (objects ? QStringLiteral(" объектов") : QStringLiteral(" узлов справочника")) +
        QStringLiteral(": показатель %1, признаки %2 и %3, ")
            .arg(p.kodpok)
            .arg(p.kodpok1)
            .arg(p.kodpok2) +
        (objects ? QStringLiteral("объект ") : QStringLiteral("узлы ")) + p.objKey;
    // The year appears only when it is positive.
    if (p.god > 0)
        text += QStringLiteral(", год %1").arg(p.god);
    return text + QStringLiteral(", столбец D%1").arg(p.field);
}

QString changeText(const QVariant& oldValue, const QVariant& newValue) {
    return FundJournal::shown(oldValue) + QStringLiteral(" → ") + FundJournal::shown(newValue);
}

QString undoText(qint64 taken, const FundJournal::Undo& undo) {
    QString text = QStringLiteral("Загрузка %1 отменена: восстановлено значений: %2.")
                       .arg(taken)
                       .arg(undo.restored);
    // The undo's own store is named only when its id is positive.
    if (undo.store > 0)
        text += QStringLiteral(" Отмена записана в журнал как загрузка %1.").arg(undo.store);
    if (undo.left.empty())
        return text;
    // Each left value gets a line of its own with its place, what the store loaded and what it
    // holds now.
    text += QStringLiteral("\r\nОставлены как есть значения, измененные после загрузки (%1):")
                .arg(undo.left.size());
    for (const FundJournal::Left& l : undo.left)
        text += QStringLiteral("\r\n") + placeText(l.value.place) +
                QStringLiteral(": загружено %1, сейчас %2")
                    .arg(FundJournal::shown(l.value.newValue), FundJournal::shown(l.current));
    return text;
}

QString storeLine(const FundJournal::Store& s, const QHash<int, QString>& names) {
    // A missing host shows as "-"; with the table field dropped when empty, a line has five or six
    // tab-separated fields.
    QStringList fields{QString::number(s.id), timeText(s.time), s.user,
                       s.host.isEmpty() ? QStringLiteral("-") : s.host, QString::number(s.values)};
    const QString table = storeTableText(s, names);
    if (!table.isEmpty())
        fields << table;
    return fields.join(QLatin1Char('\t'));
}

} // namespace JournalTexts
