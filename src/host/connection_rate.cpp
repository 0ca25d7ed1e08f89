#include "host/connection_rate.h"

#include <iterator>

namespace pellamy::host {

void ConnectionRate::forgetBefore(std::int64_t cutoff) {
    for (auto it = recent_.begin(); it != recent_.end();) {
        std::deque<std::int64_t>& times = it->second;
        while (!times.empty() && times.front() <= cutoff)
            times.pop_front();
        it = times.empty() ? recent_.erase(it) : std::next(it);
    }
}

bool ConnectionRate::admit(const std::string& address, std::int64_t nowMs) {
    // Refused attempts are not recorded, so a flood costs one entry per admitted
    // connection, and the table of addresses shrinks as the window moves on.
    forgetBefore(nowMs - windowMs_);
    std::deque<std::int64_t>& times = recent_[address];
    if (static_cast<int>(times.size()) >= perWindow_)
        return false;
    times.push_back(nowMs);
    return true;
}

} // namespace pellamy::host
