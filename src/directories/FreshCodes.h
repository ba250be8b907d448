#pragma once

#include <set>

// New codes for the records of an imported directory file that cannot keep their own (no
// code, or one the directory already holds). Chosen only once every code of the file has
// been read: above the directory's largest code as it was before the import, never a code
// the file holds, each code handed out once. A code the database refuses all the same
// (another workstation took it meanwhile) is passed over by asking for the next one.
class FreshCodes {
public:
    FreshCodes(double directoryMax, std::set<double> fileCodes);
    double next();

private:
    double m_last;
    std::set<double> m_file;
};
