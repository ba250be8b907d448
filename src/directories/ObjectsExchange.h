#pragma once

#include "directories/DirectoryExchange.h"

class ElementRowSet;
class ObjectsController;
class Prompter;
class TdmMSSQL;

// The objects directory written to a dBase file and appended from one, through the
// directories' one exchange flow.
class ObjectsExchange {
public:
    ObjectsExchange(TdmMSSQL& dm, Prompter& prompter, ElementRowSet& rows,
                    ObjectsController& objects);

    // Memberships whose codes do not fit the file's fields are left out and listed.
    bool exportObjects();
    // Objects whose codes are taken or below 1 are stored under new codes and listed in
    // the protocol, shown after the import.
    bool importObjects();
    DirectoryExchange& flow() { return m_flow; }
    const DirectoryExchange& flow() const { return m_flow; }

private:
    static DirectoryExchange::FileKind ObjectsFile();

    TdmMSSQL& m_dm;
    Prompter& m_prompter;
    ElementRowSet& m_rows;
    ObjectsController& m_objects;
    DirectoryExchange m_flow;
};
