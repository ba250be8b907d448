/*
 * Builds a collection folder and its tables in the table-materials database through the database's
 * stored procedures. It also reads or replaces the workbook bytes kept for a table. Tables are
 * numbered from the object's own counter, so each one follows the ones added before it.
 */
#include "support/TestCollection.h"

#include "support/DbTestHelpers.h"

TestCollection::TestCollection(DbConnection& tab, const QString& name, int npp) : m_tab(tab) {
    // INSERT_SBR creates the folder at level 1 and hands its key back in the KOD_FOLDER output.
    m_folder = dbtest::call(m_tab, "INSERT_SBR",
                            {{"NPP", npp},
                             {"NAMEFOLDER", name},
                             {"NLEVEL", 1},
                             {"NAMEID", QString()},
                             {"KODSPIS", 0},
                             {"NGOD", 0},
                             {"NMES", 0}})
                   .output(QStringLiteral("KOD_FOLDER"))
                   .toInt();
}

int TestCollection::addTable(const QString& name, const QString& kodAlt, int kodSpis) {
    // The counter starts at 100, whatever npp the collection got, and grows before use. The first
    // table gets NPP 200 and, if unnamed, the name "Таблица 200"; the next gets 300.
    m_npp += 100;
    return dbtest::call(
               m_tab, "INSERT_CAT",
               {{"NPP", m_npp},
                {"KODFOLDER", m_folder},
                {"NAMEFOLDER", name.isEmpty() ? QStringLiteral("Таблица %1").arg(m_npp) : name},
                {"KODALT", kodAlt},
                {"KODSPIS", kodSpis}})
        .output(QStringLiteral("KOD_ELMT"))
        .toInt();
}

QByteArray StoredTableBytes(DbConnection& tab, int kodElmt) {
    return dbtest::scalar(tab, QStringLiteral("SELECT TABF1 FROM CAT WHERE KODELMT = :K"),
                          {{"K", kodElmt}})
        .toByteArray();
}

void StoreTableBytes(DbConnection& tab, int kodElmt, const QByteArray& bytes) {
    // Overwrites TABF1 of the matching row; an unknown key updates no row.
    dbtest::exec(tab, QStringLiteral("UPDATE CAT SET TABF1 = :B WHERE KODELMT = :K"),
                 {{"B", bytes}, {"K", kodElmt}});
}
