/*
 * Hands out codes one at a time above the directory's floored, non-negative maximum, skipping
 * every code the file holds.
 */
#include "directories/FreshCodes.h"

#include <algorithm>
#include <cmath>
#include <utility>

FreshCodes::FreshCodes(double directoryMax, std::set<double> fileCodes)
    : m_last(std::floor(std::max(0.0, directoryMax))), m_file(std::move(fileCodes)) {}

double FreshCodes::next() {
    do
        m_last += 1;
    while (m_file.count(m_last) != 0);
    return m_last;
}
