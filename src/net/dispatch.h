#pragma once
// Splitting a queue line into command word and payload, and calling the handlers
// registered for that word.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pellamy::net {

struct CommandLine {
    std::string word; // text before the first "+", empty when the line has no "+"
    std::string rest; // everything after that "+"
};

CommandLine splitCommand(std::string_view line);

// A table of (word, handler) pairs in a fixed order. Every entry is compared with the
// word, exactly and case-sensitively, and every matching handler runs with the payload.
// Exceptions from a handler stop that one message and reach the caller.
class Dispatcher {
public:
    using Handler = std::function<void(const std::string& rest)>;

    void on(std::string word, Handler handler) {
        entries_.emplace_back(std::move(word), std::move(handler));
    }

    // Returns whether any handler ran. Lines without "+" and unknown words do nothing.
    bool dispatch(std::string_view line) const;

private:
    std::vector<std::pair<std::string, Handler>> entries_;
};

} // namespace pellamy::net
