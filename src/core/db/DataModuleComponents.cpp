/*
 * Holds the fixed tables of named database components: queries with their SQL text, and procedure
 * wrappers with the server procedure each one calls. Every entry has a tag, 0 or 1, that picks the
 * main or tab connection in the way DatabaseTag numbers them. Both tables are built once, on the
 * first call, as function-local statics and returned by reference, so they last for the rest of
 * the run and keep their listing order. Query text is held as separate lines; the procedure table
 * is filled by a helper that pairs component names with procedure names under one tag.
 */
#include "core/db/DataModuleComponents.h"

#include "core/db/InlineBlob.h"

namespace {

// Turns the source lines into a list, decoding each as UTF-8 and leaving the spacing inside each
// line as written.
QStringList L(std::initializer_list<const char*> lines) {
    QStringList out;
    for (const char* line : lines)
        out << QString::fromUtf8(line);
    return out;
}

} // namespace

// Each entry is a name, a connection tag and its text lines; an empty line list means the text is
// set at run time by the component's user.
const std::vector<QueryComponent>& QueryComponents() {
    // Named parameters such as :KODFOLDER appear in the text itself. quGetTABCat is the one entry
    // whose first line is built by code, with its TABF1 select items taken from
    // InlineBlob::selectItems. In quDirectorySettings, ORDER BY 1, 2 puts all kind-1 rows before
    // the kind-2 rows.
    static const std::vector<QueryComponent> components = {
        {QStringLiteral("quNast"), 0, L({"SELECT * FROM NAST"})},
        {QStringLiteral("quRUB"), 0, L({"SELECT *  FROM RUB   ORDER  BY NPP"})},
        {QStringLiteral("quPOK"), 0,
         L({"SELECT *  FROM POK  WHERE KODFOLDER = :KODFOLDER", "  ORDER BY NPP"})},
        {QStringLiteral("quGetAgrKod"), 0,
         L({"SELECT MAX(KODFOLDER) FROM AGR WHERE NUMAGR = :NUM_AGR"})},
        {QStringLiteral("quAGR"), 0,
         L({"SELECT NPP, KODFOLDER, NAMEFOLDER, NLEVEL   FROM AGR ",
            "    WHERE NUMAGR = :N_AGR   ORDER BY NPP"})},
        {QStringLiteral("quElmFull"), 0, L({"SELECT NPP, KODFOLDER  FROM ELM ORDER BY NPP"})},
        {QStringLiteral("quGetElmKod"), 0, L({"SELECT MAX(KODFOLDER)  FROM ELM"})},
        {QStringLiteral("quSpisAgr"), 0, L({"SELECT * FROM SPISAGR ORDER BY NUMAGR"})},
        // The aggregation directories (kind 1) and the objects' settings (kind 2) in one
        // statement, for the collections window's menu and the editor.
        {QStringLiteral("quDirectorySettings"), 0,
         L({"SELECT 1 AS KIND, NUMAGR, NAMEAGR AS NAME, ISINELM AS FLAG FROM SPISAGR UNION ALL",
            "SELECT 2, CAST(NULL AS INTEGER), NAMEELM, ISELMENABLED FROM NAST ORDER BY 1, 2"})},
        {QStringLiteral("quSPIS"), 0, L({"SELECT * FROM SPIS"})},
        {QStringLiteral("quUser"), 0, L({"SELECT * FROM USERS  WHERE KODUSER = :KOD_USER"})},
        {QStringLiteral("quFindPok"), 0,
         L({"SELECT NameFolder, KodAlt FROM POK WHERE KodElmt = :KODELMT"})},
        {QStringLiteral("quFindPokAlt"), 0,
         L({"SELECT KodElmt, NameFolder FROM POK WHERE KodAlt = :KODALT"})},
        {QStringLiteral("quFindAgr"), 0,
         L({"SELECT KodFolder, NUMAGR, NameFolder FROM AGR ", "  WHERE KodFOLDER = :KODFOLDER"})},
        {QStringLiteral("quFindElm"), 0,
         L({"SELECT KodFolder, NameFolder FROM ELM ", "  WHERE KodFOLDER = :KODFOLDER"})},
        // Its text is set by whoever uses it: the start-up check, then the objects window.
        {QStringLiteral("quElm"), 0, {}},
        {QStringLiteral("quCommonMAIN"), 0, {}},
        {QStringLiteral("quSBR"), 1,
         L({"SELECT NPP, KODFOLDER, NAMEFOLDER, NLEVEL, NAMEID,",
            " KODSPIS, NGOD, NMONTH, PAROL  FROM SBR    ORDER  BY NPP"})},
        {QStringLiteral("quCAT"), 1,
         L({"SELECT  KODELMT,NPP,  KODFOLDER ,NAMEFOLDER, KODALT, ",
            "KODSPIS, ISINUSE, PAROL, TYPEUSE",
            "FROM CAT   WHERE KODFOLDER = :KODFOLDER   ORDER BY NPP"})},
        {QStringLiteral("quGetTABCat"), 1,
         QStringList{QStringLiteral("SELECT ") + InlineBlob::selectItems(QStringLiteral("TABF1")) +
                     QStringLiteral(", KODAGR, NUMAGR,  KODELM, GODOLD,")} +
             L({"               MONTHOLD1, MONTHOLD2, GODNEW, MONTHNEW1, ",
                "               MONTHNEW2 ,KODELMT", "  FROM CAT  WHERE KODELMT  =  :P_KODELMT"})},
        {QStringLiteral("quCommonTAB"), 1, {}},
    };
    // Built on first use only; the language makes that initialisation happen once even with
    // several threads.
    return components;
}

const std::vector<ProcedureComponent>& ProcedureComponents() {
    // Filled by a lambda that is called at once, so the static is initialised once and in full
    // before anyone sees it.
    static const std::vector<ProcedureComponent> components = [] {
        std::vector<ProcedureComponent> list;
        // Appends each pair with the same tag; the names are plain ASCII and are read as Latin-1.
        auto add = [&list](int tag, std::initializer_list<std::pair<const char*, const char*>> ps) {
            for (const auto& [component, procedure] : ps)
                list.push_back(
                    {QString::fromLatin1(component), tag, QString::fromLatin1(procedure)});
        };
        // Tag 1: procedures of the tab connection, covering the SBR and CAT tables.
        add(1, {{"spInsertSBR", "INSERT_SBR"},
                {"spDeleteSBR", "DELETE_SBR"},
                {"spUpdateNppSBR", "UPDATE_SBR"},
                {"spUpdateLevSBR", "UPDATE_LEV_SBR"},
                {"spUpdateNppLevSBR", "UPD_NPPLEV_SBR"},
                {"spUpdateNameSBR", "UPDATE_SBRNAME"},
                {"spRenumSBR", "RENUM_SBR"},
                {"spInsertCAT", "INSERT_CAT"},
                {"spDeleteCat", "DELETE_CAT"},
                {"spUpdateNPPCat", "UPDATE_CAT"},
                {"spRenumCAT", "RENUM_CAT"},
                {"spUpdateUSESlave", "UPDATE_CAT_USE"}});
        // Tag 0: procedures of the main connection; the tab entries come first, so the list is
        // ordered by connection rather than by name.
        add(0, {{"spInsertRUB", "INSERT_RUB"},
                {"spDeleteRUB", "DELETE_RUB"},
                {"spUpdateNppRUB", "UPDATE_RUB"},
                {"spUpdateLevRUB", "UPDATE_LEV_RUB"},
                {"spUpdateNppLevRUB", "UPD_NPPLEV_RUB"},
                {"spUpdateNameRUB", "UPDATE_RUBNAME"},
                {"spRenumRUB", "RENUM_RUB"},
                {"spInsertPOK", "INSERT_POK"},
                {"spDeletePok", "DELETE_POK"},
                {"spUpdateNPPPok", "UPDATE_POK"},
                {"spRenumPOK", "RENUM_POK"},
                {"spInsertAgr", "INSERT_AGR"},
                {"spDeleteAgr", "DELETE_AGR"},
                {"spUpdateNPPAgr", "UPDATE_AGR"},
                {"spUpdateLevAgr", "UPDATE_LEV_AGR"},
                {"spUpdateNPPLevAgr", "UPD_NPPLEV_AGR"},
                {"spUpdateNameAgr", "UPDATE_AGRNAME"},
                {"spUpdateKodAgr", "UPDATE_KOD_AGR"},
                {"spRenumAgr", "RENUM_AGR"},
                {"spInsSpisAgr", "INSERT_SPISAGR"},
                {"spUpdSpisAgr", "UPDATE_SPISAGR"},
                {"spUpdSpisAgrElm", "UPDATE_ELMSPISAGR"},
                {"spDeleteElm", "DELETE_ELM"},
                {"spUpdateNppElm", "UPDATE_ELM"},
                {"spRenumElm", "RENUM_ELM"},
                {"spInsertSpis", "INSERT_SPIS"},
                {"spDeleteSpis", "DELETE_SPIS"},
                {"spInsertSpisElmt", "INSERT_SPISELMT"},
                {"spInsertUsers", "INSERT_USERS"},
                {"spDeleteUsers", "DELETE_USERS"},
                {"spGetNumUsers", "GET_KOL_USERS"},
                {"spOneUSBR", "ONE_USBR"},
                {"spOneUCAT", "ONE_UCAT"},
                {"spOneURUB", "ONE_URUB"},
                {"spOneUPOK", "ONE_UPOK"},
                {"spOneUAGR", "ONE_UAGR"},
                {"spOneUELM", "ONE_UELM"},
                {"spOneUSPIS", "ONE_USPIS"},
                {"spOneUSPISELMT", "ONE_USPISELMT"},
                {"spOneUNAST", "ONE_UNAST"},
                {"spZeroUSBR", "ZERO_USBR"},
                {"spZeroUCAT", "ZERO_UCAT"},
                {"spZeroURUB", "ZERO_URUB"},
                {"spZeroUPOK", "ZERO_UPOK"},
                {"spZeroUAGR", "ZERO_UAGR"},
                {"spZeroUELM", "ZERO_UELM"},
                {"spZeroUSPIS", "ZERO_USPIS"},
                {"spZeroUSPISELMT", "ZERO_USPISELMT"},
                {"spZeroUNAST", "ZERO_UNAST"}});
        return list;
    }();
    // The vector is never changed after it is built, so references that callers keep stay valid.
    return components;
}
