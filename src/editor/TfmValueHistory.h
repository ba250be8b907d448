#pragma once

#include "exchange/FundJournal.h"

#include <QDialog>
#include <QHash>

class QTableWidget;

// "История значения": the changes of the value one cell names, newest first. It only
// shows what JournalController read.
class TfmValueHistory : public QDialog {
    Q_OBJECT
public:
    explicit TfmValueHistory(QWidget* parent = nullptr);

    void showChanges(const QString& cell, const std::vector<FundJournal::Change>& changes,
                     const QHash<int, QString>& tableNames);

private:
    QTableWidget* m_list;
};
