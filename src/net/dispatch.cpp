/*
 * Splits a line at its first "+" and runs, in registration order, every handler registered under
 * that word.
 */
#include "net/dispatch.h"

namespace pellamy::net {

CommandLine splitCommand(std::string_view line) {
    std::size_t plus = line.find('+');
    if (plus == std::string_view::npos)
        return {};
    return {std::string(line.substr(0, plus)), std::string(line.substr(plus + 1))};
}

bool Dispatcher::dispatch(std::string_view line) const {
    CommandLine cmd = splitCommand(line);
    if (cmd.word.empty())
        return false;
    bool handled = false;
    // There is no early exit, so a word registered twice runs both handlers.
    for (const auto& [word, handler] : entries_) {
        if (word == cmd.word) {
            handler(cmd.rest);
            handled = true;
        }
    }
    return handled;
}

} // namespace pellamy::net
