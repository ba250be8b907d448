#pragma once

#include "core/ServerErrorKind.h"

#include <exception>

// The kind of any exception: a DbError by its text, code and marks; anything else is
// Other.
ServerErrorKind ClassifyServerError(const std::exception& e);
