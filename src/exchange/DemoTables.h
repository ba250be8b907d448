#pragma once

#include <QList>
#include <QString>

#include <utility>

class TdmMSSQL;
class Workbook;

// Identified workbooks for the demo collection, so that filling shows the demo funds
// right after the first start: "Коечный фонд учреждений" over the territories
// (long-term years 2022-2025 and the months of 2025) and "Посещения по месяцам" over
// three institutions with visits; "Коечный фонд районов: итог и доли" totals the districts
// into the region and computes each district's share by formulas over rows after a fill
// and "Пересчет". Tables that already have a workbook are left alone.
namespace DemoTables {

using Named = std::pair<int, QString>;
// An indicator of a row as side identification leaves it: the internal code, the code
// the user typed (the directory's own) and the name carried into the side.
struct Indicator {
    int code = 0;
    QString shown;
    QString name;
};
// Rows = indicators, columns = the long-term years, then the months of 2025 up to
// September; one instance sheet per element (code, name) of the directory type.
void buildIdentified(Workbook& book, const QList<Indicator>& indicators, const QList<int>& years,
                     const QList<Named>& elements, int elementType);
void buildTerritoryTable(Workbook& book);
void buildObjectTable(Workbook& book);
void buildTotalsTable(Workbook& book);
// "Предложения поставщиков": three suppliers' offers for the medicines three institutions
// ordered (the tender menu's starting point).
void buildTenderTable(Workbook& book);
// Writes them into CAT 1, 4, 6 and 7 of the demo table database; the number written.
int write(TdmMSSQL& dm);

} // namespace DemoTables
