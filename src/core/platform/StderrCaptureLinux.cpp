/*
 * Captures standard error by pointing descriptor 2 at an unnamed temporary file. take() puts the
 * saved descriptor back and reads what was written. The destructor calls take() as well, so the
 * capture ends even when nobody takes the text.
 */
#include "core/platform/StderrCapture.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

StderrCapture::StderrCapture() {
    // Text already buffered in stderr is flushed first, so it goes to the real stream and not into
    // the capture.
    std::fflush(stderr);
    char name[] = "/tmp/zemrak-stderr-XXXXXX";
    m_file = ::mkstemp(name);
    if (m_file < 0)
        return;
    ::unlink(name);
    m_saved = ::dup(STDERR_FILENO);
    // When the redirection cannot be set up, both descriptors are released and m_saved becomes -1,
    // so take() returns an empty string and changes nothing.
    if (m_saved < 0 || ::dup2(m_file, STDERR_FILENO) < 0) {
        if (m_saved >= 0)
            ::close(m_saved);
        ::close(m_file);
        m_saved = m_file = -1;
    }
}

StderrCapture::~StderrCapture() {
    take();
}

std::string StderrCapture::take() {
    std::string text;
    if (m_saved < 0)
        return text;
    std::fflush(stderr);
    ::dup2(m_saved, STDERR_FILENO);
    ::close(m_saved);
    m_saved = -1;
    // What a library says of its failure is a few lines; more is not kept.
    char buffer[4096];
    // pread from offset 0 reads from the start of the file, although the shared file position
    // stands at the end of what the library wrote.
    const ssize_t got = ::pread(m_file, buffer, sizeof buffer, 0);
    if (got > 0)
        text.assign(buffer, size_t(got));
    ::close(m_file);
    m_file = -1;
    return text;
}
