#pragma once

#include "table/ident/IdentMode.h"

#include <QString>

// The page F1 opens in the table editor when no command is asking: the chart, the
// identification mode, the tender's sheets ("Svod" … by `tenderMark`, the allocation
// tables by the table's `kodAlt`), or the editor's own page.
namespace EditorHelp {
int contextOf(IdentMode mode, bool chart, const QString& tenderMark, const QString& kodAlt);
}
