#pragma once

#include "BenchPrompter.h"
#include "exchange/ExchangeContext.h"
#include "table/ExchangeView.h"
#include "table/IdentModel.h"
#include "directories/StoragePeriods.h"
#include "core/db/TdmMSSQL.h"
#include "book/model/Workbook.h"

// The 40 000-cell table of the scale benchmarks: 10 instance sheets x 200 indicators
// (301 .. 500, which objects 1 .. 10 all report) x 20 months (the first operational
// year, then the next up to August). Sheet s names title code firstCode + s - 1 of
// the given directory type.
namespace ScaleTable {

constexpr int kSheets = 10;
constexpr int kRows = 200;
constexpr int kCols = 20;
constexpr int kFirstIndicator = 301;

int yearOf(int column); // 0-based data column
int monthOf(int column);
void build(Workbook& book, int firstCode, int type);

} // namespace ScaleTable

// What filling, storing and collecting the table need, on a scale fact database.
struct ScaleExchange {
    explicit ScaleExchange(const QString& factPath);

    BenchPrompter prompter{Answer::Yes};
    TdmMSSQL dm{prompter};
    StoragePeriods lists;
    Workbook book;
    IdentModel model{book, prompter};
    ExchangeView view;
    ExchangeContext ctx;
};
