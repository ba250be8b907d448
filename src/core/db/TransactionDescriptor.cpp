/*
 * Builds the transaction parameter blocks for the Firebird/InterBase client: a write block (read
 * committed, record versions, waiting on locks up to a timeout) and a read-only block that does
 * not wait. The timeout is one process-wide atomic value; it starts from ZEMRAK_LOCK_TIMEOUT or
 * the default and can be changed later. Each thread caches its own write block and rebuilds it
 * when the timeout has changed.
 */
#include "core/db/TransactionDescriptor.h"

#include <QtGlobal>

#include <ibase.h>

#include <algorithm>
#include <atomic>

namespace {

int initialTimeout() {
    bool ok = false;
    const int fromEnvironment = qEnvironmentVariableIntValue("ZEMRAK_LOCK_TIMEOUT", &ok);
    // An unset or non-numeric variable gives the default; "0" gives 1 and "40000" gives 32767.
    return ok ? std::clamp(fromEnvironment, 1, 32767) : TransactionDescriptor::kDefaultLockTimeout;
}

std::atomic<int>& timeout() {
    static std::atomic<int> seconds{initialTimeout()};
    return seconds;
}

QByteArray build(int seconds) {
    QByteArray tpb;
    for (const char c :
         {char(isc_tpb_version3), char(isc_tpb_write), char(isc_tpb_read_committed),
          char(isc_tpb_rec_version), char(isc_tpb_wait), char(isc_tpb_lock_timeout), char(4)})
        tpb += c;
    // The four value bytes follow the length byte 4, low byte first: 300 seconds gives 0x2C, 0x01,
    // 0, 0.
    for (int i = 0; i < 4; ++i)
        tpb += char((seconds >> (8 * i)) & 0xFF);
    return tpb;
}

} // namespace

int TransactionDescriptor::lockTimeout() {
    return timeout();
}

void TransactionDescriptor::setLockTimeout(int seconds) {
    timeout() = std::clamp(seconds, 1, 32767);
}

const QByteArray& TransactionDescriptor::writeBlock() {
    // Rebuilt only when the timeout changed; per thread, since threads with
    // connections of their own may start transactions at the same time.
    thread_local QByteArray block;
    // -1 can never equal a clamped timeout, so the first call on each thread always builds the
    // block.
    thread_local int builtFor = -1;
    const int seconds = timeout();
    if (seconds != builtFor) {
        block = build(seconds);
        builtFor = seconds;
    }
    return block;
}

const QByteArray& TransactionDescriptor::readBlock() {
    // Built once, because it carries no timeout.
    static const QByteArray block = [] {
        QByteArray tpb;
        for (const char c :
             {char(isc_tpb_version3), char(isc_tpb_read), char(isc_tpb_read_committed),
              char(isc_tpb_rec_version), char(isc_tpb_nowait)})
            tpb += c;
        return tpb;
    }();
    return block;
}
