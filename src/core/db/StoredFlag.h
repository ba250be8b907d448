#pragma once

#include <QString>
#include <QVariant>

// A yes or no the databases keep as one letter, CHAR(1) "T" or "F" (NAST.ISELMENABLED,
// SPISAGR.ISINELM; the scripts and the program write only these). "T" in either case is
// yes; anything else, a NULL included, is no.
inline bool IsStoredTrue(const QVariant& stored) {
    return stored.toString().trimmed().compare(QLatin1String("T"), Qt::CaseInsensitive) == 0;
}
