#pragma once
// The per-connection accumulator: incoming bytes are appended, and every complete
// message (the text before a 0xFF) is handed on as one line.

#include <cstddef>
#include <string>
#include <string_view>

namespace pellamy::net {

class ReceiveQueue;

class FrameReader {
public:
    // No valid message comes near this size; a peer that sends this much without a
    // terminator is broken or hostile, and its connection is given up.
    static constexpr std::size_t kMaxPending = 64 * 1024;

    // Appends bytes and moves each complete message to the queue, in order. Returns false
    // when the unterminated remainder has grown past kMaxPending; the caller closes the
    // connection (the reader then holds nothing).
    bool feed(std::string_view bytes, ReceiveQueue& queue);

    const std::string& pending() const { return pending_; }
    void clear() { pending_.clear(); }

private:
    std::string pending_;
};

} // namespace pellamy::net
