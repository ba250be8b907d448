#pragma once

#include <QByteArray>
#include <QString>

class DbConnection;

// A collection in the table materials and the tables the tests put into it. Each table
// comes after the ones added before it.
class TestCollection {
public:
    explicit TestCollection(DbConnection& tab, const QString& name = QStringLiteral("Сборник"),
                            int npp = 100);

    int folder() const { return m_folder; }
    // A new table without a workbook; an empty name makes "Таблица <its NPP>".
    int addTable(const QString& name = {}, const QString& kodAlt = QStringLiteral("Ф-1"),
                 int kodSpis = 0);

private:
    DbConnection& m_tab;
    int m_folder = 0;
    int m_npp = 100;
};

// The workbook bytes stored for a table (empty without one), and storing them.
QByteArray StoredTableBytes(DbConnection& tab, int kodElmt);
void StoreTableBytes(DbConnection& tab, int kodElmt, const QByteArray& bytes);
