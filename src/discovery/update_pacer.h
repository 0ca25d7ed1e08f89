#pragma once
// At most one announcement update per interval: the first change after a quiet spell goes
// out at once; changes within the interval after it wait and go out together at its end.
// Standard C++ only; the caller brings a monotonic clock and a one-shot timer.

#include <algorithm>
#include <cstdint>
#include <optional>

namespace pellamy::discovery {

class UpdatePacer {
public:
    explicit UpdatePacer(std::int64_t intervalMs) : intervalMs_(intervalMs) {}

    // How long an update that is due at nowMs must wait: 0 means now.
    std::int64_t delay(std::int64_t nowMs) const {
        if (!lastMs_)
            return 0;
        return std::max<std::int64_t>(0, *lastMs_ + intervalMs_ - nowMs);
    }
    void sent(std::int64_t nowMs) { lastMs_ = nowMs; }
    void reset() { lastMs_.reset(); }

private:
    std::int64_t intervalMs_;
    std::optional<std::int64_t> lastMs_;
};

} // namespace pellamy::discovery
