/*
 * Chooses the F1 page. A chart comes first, and each identification mode other than Normal maps to
 * its own page. Only in Normal mode do the tender mark and the kodAlt prefix decide, and the
 * editor's page is the fallback.
 */
#include "editor/EditorHelp.h"

#include "help/HelpContexts.h"

int EditorHelp::contextOf(IdentMode mode, bool chart, const QString& tenderMark,
                          const QString& kodAlt) {
    if (chart)
        return HelpContexts::Chart;
    switch (mode) {
    case IdentMode::Side:
        return HelpContexts::SideIdent;
    case IdentMode::Header:
        return HelpContexts::HeaderIdent;
    case IdentMode::Title:
        return HelpContexts::TitleIdent;
    case IdentMode::HiddenRows:
    case IdentMode::HiddenCols:
        return HelpContexts::HiddenMarks;
    case IdentMode::RowFormulas:
    case IdentMode::ColFormulas:
        return HelpContexts::FormulaViews;
    case IdentMode::Normal:
        break;
    }
    // The tender's result sheets and its supplier order tables ("Спец.") have their own pages.
    if (tenderMark == QLatin1String("Svod") || tenderMark == QLatin1String("Sort"))
        return HelpContexts::TenderOrder;
    if (tenderMark == QLatin1String("Anal") || tenderMark == QLatin1String("Power"))
        return HelpContexts::TenderAnalysis;
    // The prefix match is case-sensitive, so a kodAlt starting with a lower-case "спец." gets the
    // editor's page.
    if (kodAlt.startsWith(QStringLiteral("Спец.")))
        return HelpContexts::TenderAllocation;
    return HelpContexts::TableEditor;
}
