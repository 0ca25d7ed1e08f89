#include "net/frame_reader.h"

#include "net/message.h"
#include "net/receive_queue.h"

namespace pellamy::net {

bool FrameReader::feed(std::string_view bytes, ReceiveQueue& queue) {
    // Cut the new bytes directly where possible, so that a large read with many
    // messages is not copied into the accumulator first.
    std::size_t start = 0;
    for (;;) {
        std::size_t end = bytes.find(kTerminator, start);
        if (end == std::string_view::npos)
            break;
        if (pending_.empty()) {
            queue.push(std::string(bytes.substr(start, end - start)));
        } else {
            pending_.append(bytes.substr(start, end - start));
            queue.push(std::move(pending_));
            pending_.clear();
        }
        start = end + 1;
    }
    pending_.append(bytes.substr(start));
    if (pending_.size() > kMaxPending) {
        pending_.clear();
        pending_.shrink_to_fit();
        return false;
    }
    return true;
}

} // namespace pellamy::net
