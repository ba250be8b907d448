#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class DbStatement;
class TdmMSSQL;

// The catalogue row of the table being edited (CAT), as the collections window has it.
struct TableRef {
    int kodElmt = 0;
    QString name;
    QString kodAlt;
    int kodSpis = 0;
    QString parol;
    std::optional<int> typeUse;
    int kodFolder = 0; // the collection; 0 when not read
    // The collection's row as read() found it with the table (no second look-up over a
    // slow link); not there when the collection is gone.
    struct CollectionRow {
        bool found = false;
        QString name;
        QString parol;
    };
    std::optional<CollectionRow> collection;
    // The stored workbook as read() found it with the row, when it was small enough to
    // come within the row (empty for a table never saved); taken by the first opening.
    std::optional<QByteArray> workbook;

    // The password guards opening: scope 0 or 1 (an empty scope guards nothing).
    bool passwordGuardsOpening() const;
    // The password guards saving: scope 0 (opening and saving) or 2 (saving only).
    bool passwordGuardsSaving() const;
    // The tender menu belongs to purchase tables only.
    bool tenderVisible() const;

    // From the current row of quCAT.
    static TableRef fromCatRow(const DbStatement& quCAT);
    // Reads the row by its key; nullopt when the table is gone.
    static std::optional<TableRef> read(TdmMSSQL& dm, int kodElmt);
    // Writes the object list the table is linked to (CAT.KODSPIS) and brings quCAT up to
    // date; a database error is thrown after the rollback.
    void writeListLink(TdmMSSQL& dm, int list);
};
