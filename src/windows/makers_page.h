#pragma once
// The maker's page the about window and the brand banner open. The game has no web site
// of its own, and it never sends a player to a server nobody here controls: unless the
// build names another address (the CMake setting PELLAMY_HOMEPAGE), the page is the
// program's own manual, opened from disk.

#include "windows/turl.h"

#include <QString>
#include <QStringList>

namespace pellamy::windows {

inline constexpr char kManualName[] = "manual.html";

// Where the manual may be, in the order they are tried: the installed documentation
// folder beside the program's own folder, then the source tree the program was built
// from (when it runs from its build tree).
QStringList manualCandidates();

// The maker's page as the about window's link holds it: the configured address, or the
// first manual that exists (the installed place when none does) through the file scheme.
TURL makersPage();

} // namespace pellamy::windows
