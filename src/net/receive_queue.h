#pragma once
// receivedlist: the first-in-first-out list of complete message lines that a queue
// timer works off one line per tick.

#include <cstddef>
#include <deque>
#include <string>

namespace pellamy::net {

class ReceiveQueue {
public:
    // The host's queue starts with one empty line, the client's with "receivedlist";
    // neither has a "+", so the first tick drops it without effect.
    explicit ReceiveQueue(std::string initialLine = {}) { push(std::move(initialLine)); }

    void push(std::string line) {
        bytes_ += line.size();
        lines_.push_back(std::move(line));
    }

    // Removes and returns line 0. An empty queue reads as one empty line.
    std::string take();

    bool empty() const { return lines_.empty(); }
    std::size_t size() const { return lines_.size(); }
    // The text held, in bytes (what a peer's flood costs us).
    std::size_t bytes() const { return bytes_; }
    void clear() {
        lines_.clear();
        bytes_ = 0;
    }

private:
    std::deque<std::string> lines_;
    std::size_t bytes_ = 0;
};

} // namespace pellamy::net
