#pragma once

#include "exchange/FundJournal.h"

#include <QHash>
#include <QString>
#include <QStringList>

class TdmMSSQL;

// The words the journal's windows and zemrak-batch share.
namespace JournalTexts {

QString notKept();
QString timeText(const QDateTime& time);
// The names of the tables of the table materials, by code (the stores name codes only).
QHash<int, QString> TableNames(TdmMSSQL& dm);
// "4 «Посещения по месяцам»", "таблица 4" when gone, "" for another program's store.
QString tableText(int kodElmt, const QHash<int, QString>& names);
// The table a store came from, with the store it took back.
QString storeTableText(const FundJournal::Store& store, const QHash<int, QString>& names);
// Said before a store already taken back is taken back again.
QString againNote(qint64 store, qint64 by);
// Where a value is: the fund table, indicator and attributes, object or nodes, year and column.
QString placeText(const FundJournal::Place& place);
// "старое → новое".
QString changeText(const QVariant& oldValue, const QVariant& newValue);
// What taking back a store did, and the values left with what they hold now.
QString undoText(qint64 taken, const FundJournal::Undo& undo);
// One line per store: id, time, user, workstation, number of values, table.
QString storeLine(const FundJournal::Store& store, const QHash<int, QString>& names);

} // namespace JournalTexts
