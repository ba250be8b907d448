#pragma once

#include "core/db/DbCreator.h"

#include <QString>

#include <functional>

// A region's worth of data made through the program's own database layer: directories,
// storage periods and funds of millions of rows in the fact database, hundreds of
// collections of identified tables in the table-materials one. Built for benchmarks
// and for trying the program at scale; everything is derived from the sizes, so two
// builds of one size hold the same rows.
struct ScaleSize {
    int objects = 2000;
    int indicators = 5000;
    int rubrics = 200;
    int collections = 300;
    int tables = 3000;
    // Each object reports this share of the indicators: 1 / indicatorShare.
    int indicatorShare = 4;
    // Long-term funds hold a tenth of an object's operational indicators.
    int longTermShare = 10;

    int operationalIndicators() const { return indicators / indicatorShare; }
    int longTermIndicators() const { return operationalIndicators() / longTermShare; }
    // Two operational years and the long-term rows.
    long long fundRows() const {
        return (2LL * operationalIndicators() + longTermIndicators()) * objects;
    }
};

namespace ScaleDataSet {

constexpr int kFirstLongTermYear = 2015;
constexpr int kLongTermYears = 10;
constexpr int kFirstOperationalYear = 2023; // and the next: 24 months
constexpr int kAggregationDirectories = 3;
// Nodes of the first directory under its root, each holding objects / kDistricts objects.
constexpr int kDistricts = 10;
// Collections come in tens: a top collection and nine below it, which hold the tables
// (a collection with collections below holds none). The first of them holds
// kLargeCollectionTables tables, the others share the rest.
constexpr int kLargeCollectionTables = 100;
int largeCollection(const ScaleSize& size);
// Changes whenever the same size would give other rows, so that caches are made again.
constexpr int kFactVersion = 1;
constexpr int kTabVersion = 2;

// Which indicator is the j-th (0-based) an object reports: a window over the
// indicators that moves by 25 from one object to the next.
int objectIndicator(const ScaleSize& size, int object, int j);
// The district (node code of directory 1) an object belongs to: 2 .. kDistricts + 1.
int districtOf(const ScaleSize& size, int object);
// Table t (0-based) shows rubric t mod rubrics (its indicators down the side, the
// long-term years across) for the object whose long-term rows hold that rubric.
int tableObject(const ScaleSize& size, int table);
// A fund value of an object, indicator and month (or long-term year position).
int fundValue(int object, int indicator, int year, int month);

using Progress = std::function<void(const QString&)>;

// Both databases must exist fresh from db/fact.sql and db/tab.sql (no demo data).
void buildFact(const DbCreator& creator, const QString& factPath, const ScaleSize& size,
               const Progress& progress);
void buildTab(const QString& tabPath, const QString& user, const QString& password,
              const ScaleSize& size, const Progress& progress);

} // namespace ScaleDataSet
