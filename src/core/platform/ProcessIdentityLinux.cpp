/*
 * Both answers come from the effective user id, so a set-user-id program reports the user it acts
 * as.
 */
#include "core/platform/ProcessIdentity.h"

#include <unistd.h>

namespace ProcessIdentity {

unsigned userId() {
    return unsigned(::geteuid());
}

bool isAdministrator() {
    return ::geteuid() == 0;
}

} // namespace ProcessIdentity
