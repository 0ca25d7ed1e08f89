#pragma once
// Repeated drops from one source (a connection, or the connections turned away at the
// door) told in at most one log line an interval, each line counting the drops it stands
// for, so that a peer flooding the host cannot flood its log.

#include <cstdint>
#include <optional>
#include <string>

namespace pellamy::host {

class DropLog {
public:
    explicit DropLog(std::int64_t intervalMs) : intervalMs_(intervalMs) {}

    // Counts one drop at nowMs. Returns how many drops the line to write now stands for
    // (this one and those held back since the last line), or 0 while the last line is
    // younger than the interval.
    long count(std::int64_t nowMs) {
        ++heldBack_;
        if (lastLineMs_ && nowMs - *lastLineMs_ < intervalMs_)
            return 0;
        lastLineMs_ = nowMs;
        const long told = heldBack_;
        heldBack_ = 0;
        return told;
    }
    // Drops counted but not yet told; they are forgotten here.
    long takeHeldBack() {
        const long held = heldBack_;
        heldBack_ = 0;
        return held;
    }
    void reset() { *this = DropLog(intervalMs_); }

    // What a line standing for `told` drops adds to its text.
    static std::string more(long told) {
        return told > 1 ? " (" + std::to_string(told - 1) + " more since the last report)"
                        : std::string();
    }

private:
    std::int64_t intervalMs_;
    std::optional<std::int64_t> lastLineMs_;
    long heldBack_ = 0;
};

} // namespace pellamy::host
