#pragma once

#include "zemrak-createdb/ScaleDataSet.h"

#include <QString>

// The scale data set of a benchmark, built once by zemrak-createdb's own code into a
// cache folder (ZEMRAK_SCALE_CACHE, else scale-data beside the build's bin folder) and
// reused while its stamp says it was built from the same scripts at the same size.
// Benchmarks change only rows of their own keys in it.
struct ScaleDatabases {
    QString fact;
    QString tab;
    ScaleSize size;
    double buildSeconds = 0; // 0 when taken from the cache
};

ScaleDatabases scaleDatabases(const QString& name, const ScaleSize& size);

class DbConnection;

// The server's plan of every statement the connection keeps whose text names `table`:
// "PLAN <statement>" then the plan, for the benchmark's log.
void printPlans(DbConnection& db, const QString& table);
