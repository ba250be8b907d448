/*
 * Decides, for each identification mode, which window commands are enabled and ticked. Commands
 * are named by strings and reached through CommandSet. apply() disables the locked list while any
 * mode is active, keeping in m_saved the states they had on entering the first mode from Normal
 * and giving them back on return to Normal; it also ticks the current mode's switches and sets a
 * few commands that depend on CommandFacts. The tables below map each mode to its hint and its
 * switch names.
 */
#include "table/ident/IdentCommands.h"

#include <array>

namespace {

// Every mode except Normal, in the order apply() walks their switches.
constexpr std::array kModes = {IdentMode::Side,       IdentMode::Header,     IdentMode::Title,
                               IdentMode::HiddenRows, IdentMode::HiddenCols, IdentMode::RowFormulas,
                               IdentMode::ColFormulas};

// The two modes in which lines are marked hidden.
bool isMarking(IdentMode m) {
    return m == IdentMode::HiddenRows || m == IdentMode::HiddenCols;
}

} // namespace

// Built once, on the first call, and handed out by reference.
const QStringList& IdentCommands::lockedInModes() {
    // Names the window does not have yet are skipped, so later commands join by name.
    static const QStringList names = {
        // accompanying text and sheet protection
        QStringLiteral("ShowSText"),
        QStringLiteral("MlockSh"),
        // fill, store, collect
        QStringLiteral("imLoadTabl"),
        QStringLiteral("imUnLoadTabl"),
        QStringLiteral("SBunload"),
        QStringLiteral("SBload"),
        QStringLiteral("imCalcAgr"),
        QStringLiteral("sbCalcAgr"),
        // outside files
        QStringLiteral("imOpen"),
        QStringLiteral("sbOpen"),
        QStringLiteral("imImport"),
        // hiding marked rows and columns
        QStringLiteral("SBhidrow"),
        QStringLiteral("SBhidcol"),
        QStringLiteral("imHideStr"),
        QStringLiteral("imHideCol"),
        // sorting, chart
        QStringLiteral("SBSortUp"),
        QStringLiteral("SBSortDn"),
        QStringLiteral("Mchart"),
        QStringLiteral("imChart"),
        QStringLiteral("sbChart"),
        // row and column formats, fonts, patterns, alignment, word wrap, borders
        QStringLiteral("imRowFormat"),
        QStringLiteral("imColFormat"),
        QStringLiteral("imFormat"),
        QStringLiteral("imFont"),
        QStringLiteral("imPattern"),
        QStringLiteral("imBorder"),
        QStringLiteral("sbBold"),
        QStringLiteral("sbItalic"),
        QStringLiteral("sbUnderline"),
        QStringLiteral("sbLeftAlign"),
        QStringLiteral("sbCenter"),
        QStringLiteral("sbRightAlign"),
        QStringLiteral("sbWrap"),
        QStringLiteral("MfCell"),
        QStringLiteral("MrowH"),
        QStringLiteral("McolW"),
        QStringLiteral("mMergeCells"),
        QStringLiteral("sbMerge"),
        QStringLiteral("MrowHavto"),
        QStringLiteral("McolWavto"),
        QStringLiteral("MFont"),
        QStringLiteral("MBorder"),
        QStringLiteral("Mpattern"),
        QStringLiteral("Mleft"),
        QStringLiteral("Mright"),
        QStringLiteral("Mcenter"),
        QStringLiteral("imUp"),
        QStringLiteral("imCenter"),
        QStringLiteral("imDown"),
        QStringLiteral("MwordW"),
        QStringLiteral("Bbld"),
        QStringLiteral("Bital"),
        QStringLiteral("BUdl"),
        QStringLiteral("Bleft"),
        QStringLiteral("Bcnt"),
        QStringLiteral("Bright"),
        QStringLiteral("SBbrd"),
        QStringLiteral("SBdropdn"),
        QStringLiteral("SBzal"),
        QStringLiteral("SBrazup"),
        QStringLiteral("SBrazdn"),
        // zero values, empty lines, subordinate objects
        QStringLiteral("imZero"),
        QStringLiteral("imZeroStr"),
        QStringLiteral("imZeroCol"),
        QStringLiteral("imHideElm"),
        // calculations, formulas, totals, control conditions
        QStringLiteral("imCalc"),
        QStringLiteral("imFormula"),
        QStringLiteral("imPrior"),
        QStringLiteral("imCalcItog"),
        QStringLiteral("ItogUp"),
        QStringLiteral("ItogDown"),
        QStringLiteral("ItogNoRow"),
        QStringLiteral("ItogRight"),
        QStringLiteral("ItogLeft"),
        QStringLiteral("ItogNoCol"),
        QStringLiteral("imControl"),
        QStringLiteral("imTestIdent"),
        QStringLiteral("ConRow"),
        QStringLiteral("ConCol"),
        QStringLiteral("MControl"),
        QStringLiteral("sbControl"),
        QStringLiteral("imProtocol"),
        QStringLiteral("AutoCalc"),
        QStringLiteral("ThisPage"),
        QStringLiteral("AllPages"),
        QStringLiteral("MOperations"),
        QStringLiteral("Prior"),
        QStringLiteral("MformStr"),
        QStringLiteral("MformCol"),
        QStringLiteral("ControlEntry"),
        QStringLiteral("MControl"),
        QStringLiteral("MViewControl"),
    };
    return names;
}

namespace {

// Each mode's hint and the menu item and tool button that switch it on.
struct ModeNames {
    IdentMode mode;
    const char16_t* hint;
    const char* menuItem;
    const char* button;
};

// Normal has no entry; the three identification modes have a tool button, the others only a menu
// item.
constexpr ModeNames kModeNames[] = {
    {IdentMode::Side, u"Идентификация боковика", "mIdBok", "SBidbok"},
    {IdentMode::Header, u"Идентификация шапки", "mIdShap", "SBidshap"},
    {IdentMode::Title, u"Идентификация заголовка", "mIdZag", "SBidzag"},
    {IdentMode::HiddenRows, u"Отметка скрытых строк", "MhiddenS", nullptr},
    {IdentMode::HiddenCols, u"Отметка скрытых колонок", "MhiddenC", nullptr},
    {IdentMode::RowFormulas, u"Формулы над строками", "FViewSTR", nullptr},
    {IdentMode::ColFormulas, u"Формулы над колонками", "FViewCOL", nullptr},
};

// Linear search over the seven entries; null when the mode has none, as for Normal.
const ModeNames* namesOf(IdentMode mode) {
    for (const ModeNames& n : kModeNames)
        if (n.mode == mode)
            return &n;
    return nullptr;
}

} // namespace

// Empty for Normal; otherwise the menu item and, when there is one, the button, so Side gives two
// names and HiddenRows one.
QStringList IdentCommands::switchesOf(IdentMode mode) {
    const ModeNames* n = namesOf(mode);
    if (!n)
        return {};
    QStringList names{QLatin1String(n->menuItem)};
    if (n->button)
        names << QLatin1String(n->button);
    return names;
}

// Empty for Normal; the hint is kept as UTF-16 and converted here.
QString IdentCommands::hintOf(IdentMode mode) {
    const ModeNames* n = namesOf(mode);
    return n ? QString::fromUtf16(n->hint) : QString();
}

// Skips names the set does not have, so apply() can name commands the window may lack.
void IdentCommands::setEnabled(const QString& name, bool on) {
    if (m_commands.has(name))
        m_commands.setEnabled(name, on);
}

void IdentCommands::apply(IdentMode mode, const CommandFacts& facts) {
    const bool normal = mode == IdentMode::Normal;
    const QStringList& locked = lockedInModes();
    // States are saved only while m_saved is empty, so going straight from Side to Header keeps
    // the states from before Side; only commands the set has are saved.
    if (!normal && m_saved.isEmpty()) {
        for (const QString& name : locked)
            if (m_commands.has(name))
                m_saved.insert(name, m_commands.isEnabled(name));
    }
    // In a mode every locked command is off; back in Normal each saved one gets its state back,
    // and one never saved is left as it is.
    for (const QString& name : locked) {
        if (!normal)
            setEnabled(name, false);
        else if (m_saved.contains(name))
            setEnabled(name, m_saved.value(name));
    }

    for (IdentMode m : kModes) {
        for (const QString& name : switchesOf(m)) {
            if (!m_commands.has(name))
                continue;
            // Only the current mode's switches are ticked; in a mode every other mode's switch is
            // disabled, leaving only its own switch to leave it, and in Normal all are enabled.
            m_commands.setChecked(name, mode == m);
            m_commands.setEnabled(name, normal || mode == m);
        }
    }

    // Inserting a sheet needs Normal and an instance sheet in front; deleting needs Normal only.
    setEnabled(QStringLiteral("MinsSheet"), normal && facts.instanceSheetActive);
    setEnabled(QStringLiteral("MdelSheet"), normal);

    // Side and header identification and the marking need the table's object list for
    // sorting, the sheet list and special identification.
    const bool sideOrHeader = mode == IdentMode::Side || mode == IdentMode::Header;
    // For example Header with no object list turns SBsheet and Msved off; HiddenRows turns SBsheet
    // off whether or not a list is attached, and Msved only without a list.
    const bool listRestricted = (sideOrHeader || isMarking(mode)) && !facts.objectListAttached;
    setEnabled(QStringLiteral("SBsheet"),
               facts.instanceSheets > 1 && !isMarking(mode) && !listRestricted);
    setEnabled(QStringLiteral("Msved"), !listRestricted);
    // With a list, side and header identification give the sort buttons their saved state over the
    // lock; one never saved stays off.
    if (sideOrHeader && facts.objectListAttached) {
        for (const QString& name : {QStringLiteral("SBSortUp"), QStringLiteral("SBSortDn")})
            setEnabled(name, m_saved.value(name, false));
    }
    setEnabled(QStringLiteral("imKodInternal"), sideOrHeader);
    setEnabled(QStringLiteral("Moption"), true);

    // Cleared after the restore, so the next mode saves the states of that moment.
    if (normal)
        m_saved.clear();
}
