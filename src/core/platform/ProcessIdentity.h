#pragma once

// Who the process runs as, for names of folders kept apart per user.
namespace ProcessIdentity {

// The effective user's number.
unsigned userId();
// Whether the process runs with the system administrator's rights (root).
bool isAdministrator();

} // namespace ProcessIdentity
