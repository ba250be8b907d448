#pragma once

#include <string>

// Holds back what a foreign library prints to standard error (libxlsxwriter prints its
// failures there in English) while the object lives; the text is handed over instead,
// for the caller to say in the program's own words. Not nested; one thread at a time.
class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Ends the capture (standard error is back) and returns what was printed meanwhile.
    std::string take();

private:
    int m_saved = -1;
    int m_file = -1;
};
