#pragma once
// Opening a link or a file with the desktop's handler for it, or starting a program.

#include <QString>

namespace pellamy::platform::Shell {

// Links (with a scheme, or starting "www.") and documents go to the desktop's handler;
// an executable file is started detached with the parameters split at blanks. Returns
// whether the desktop took it.
bool open(const QString& target, const QString& params = {});

// Opens a file that just arrived (a downloaded installer): a native program (an ELF file,
// or a script starting "#!") is made executable and started detached with the parameters
// split at blanks; any other file goes to the desktop's handler. Returns whether it was
// started.
bool openDownloaded(const QString& file, const QString& params);

} // namespace pellamy::platform::Shell
