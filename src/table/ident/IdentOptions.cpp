/*
 * Gives the one program-wide set of options, created on first use.
 */
#include "table/ident/IdentOptions.h"

IdentOptions& CurrentIdentOptions() {
    static IdentOptions options;
    return options;
}
