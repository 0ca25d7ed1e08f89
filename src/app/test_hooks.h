#pragma once
// What lets tests and scripts follow a running game without reading pixels. Both are off
// unless their environment variable names a file:
//   PELLAMY_CHAT_LOG    every chat line, every error report and the "Game is full" notice
//                       are appended to that file, a line each;
//   PELLAMY_SCREENSHOT  the main window is saved there as a picture shortly after its
//                       settings were read (once the first messages are drawn).

#include <string>

namespace pellamy::client {
class Tchat;
}

namespace pellamy::app {

void appendToChatLog(const std::string& line);
void saveScreenshotsOf(client::Tchat& window);

} // namespace pellamy::app
