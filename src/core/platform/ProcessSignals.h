#pragma once

class QCoreApplication;

// How every program of the suite meets the signals the system may send it. Call
// PrepareProcessSignals() on the first line of main(), before the database engine
// attaches (the engine chains a handler that is already there, but replaces the default).
namespace ProcessSignals {

enum class Termination {
    // A tool: SIGTERM and SIGINT remove what was registered below and end the process at
    // once with exit status 128 + signal, saying so on stderr.
    EndAtOnce,
    // A window program: the signals are left for its own quitting (QuitOnTerminationSignals).
    LeaveToProgram,
};

// A file grown past the size limit of the process is a write that fails with EFBIG, to be
// reported, not the silent death of the process (SIGXFSZ is ignored).
void prepare(Termination termination);
// The same alone, for a program that did not call prepare() (a test).
void ignoreFileSizeSignal();

// The database engine, once attached, takes SIGTERM for its own orderly shutdown; the tool
// then ends from endAfterEngine(), which the engine's shutdown calls. Ends the process with
// the status of the signal received, if one was.
void leaveTerminationToEngine();
void endAfterEngine();

// A file being made (a temporary file, a new database) that an ending by a signal removes.
// Returns a slot for forget(), or -1 when the table is full or the path too long.
int removeOnTermination(const char* path);
void forget(int slot);

// SIGTERM and SIGINT quit the application's event loop the normal way, with its exit steps.
void quitOnTermination(QCoreApplication& app);

} // namespace ProcessSignals
