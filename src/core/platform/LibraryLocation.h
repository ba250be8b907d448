#pragma once

#include <QString>

// The file of the shared library that holds a function of this process; empty when the
// function is in the program itself or the system does not say.
QString LibraryFileOf(const void* function);
