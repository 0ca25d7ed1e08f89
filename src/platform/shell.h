#pragma once
// Opening a link or a file with the desktop's handler for it, or starting a program.

#include <QString>

namespace pellamy::platform::Shell {

// Links (with a scheme, or starting "www.") and documents go to the desktop's handler;
// an executable file is started detached with the parameters split at blanks. Returns
// whether the desktop took it.
bool open(const QString& target, const QString& params = {});

} // namespace pellamy::platform::Shell
