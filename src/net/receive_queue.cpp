/*
 * Lines leave in arrival order, and the byte total shrinks by each taken line's size.
 */
#include "net/receive_queue.h"

namespace pellamy::net {

std::string ReceiveQueue::take() {
    if (lines_.empty())
        return {};
    std::string line = std::move(lines_.front());
    lines_.pop_front();
    bytes_ -= line.size();
    return line;
}

} // namespace pellamy::net
