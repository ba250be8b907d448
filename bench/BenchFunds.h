#pragma once

#include "support/DbTestHelpers.h"

// Long-term years 2001 … 2000 + count: their fund columns D1 … Dcount and the periods list.
inline void AddLongTermYears(DbConnection& c, int count) {
    QString add = QStringLiteral("ALTER TABLE FD_DOLGELM ADD D1 VARCHAR(250)");
    QString years = QStringLiteral("2001");
    for (int k = 2; k <= count; ++k) {
        add += QStringLiteral(", ADD D%1 VARCHAR(250)").arg(k);
        years += QString::number(2000 + k);
    }
    dbtest::exec(c, add);
    dbtest::exec(c, QStringLiteral("UPDATE NAST SET GODDOLG = '%1'").arg(years));
}
