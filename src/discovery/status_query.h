#pragma once
// Asking a table on another network how it stands, without taking a seat: a UDP datagram
// to the table's port, answered by the hosting program with its name and the same strings
// it announces on the local network. A TCP connection would do as a probe only at a cost
// to the table: the host hands every connection a slot at once, and when the probe leaves
// every player reads that somebody disconnected. Standard C++ only.
//
// The question is padded to a fixed size that no answer exceeds, so the table never sends
// more than it was sent (it cannot be used to flood a third party), and the answers it
// gives are paced by a token bucket.

#include "discovery/table_record.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pellamy::discovery {

inline constexpr std::size_t kQueryBytes = 256;
inline constexpr const char* kQueryHead = "PELLAMY-STATUS?1\n";
inline constexpr const char* kAnswerHead = "PELLAMY-STATUS 1\n";

// The question: the head, padded with zero bytes to kQueryBytes.
std::string statusQuery();
// Whether a datagram is the question (exact size, exact head).
bool isStatusQuery(std::string_view datagram);

// The answer of a table named `name` in `status`: never longer than kQueryBytes.
std::string statusAnswer(std::string_view name, const TableStatus& status);

struct StatusAnswer {
    std::string name; // fit for the screen; may be empty
    AnnouncedStatus status;
};
// Reads an answer from anywhere: nullopt unless it has the head and fits kQueryBytes.
std::optional<StatusAnswer> readStatusAnswer(std::string_view datagram);

// Answers allowed: `perSecond` on average, `burst` at once.
class AnswerAllowance {
public:
    AnswerAllowance(int perSecond, int burst)
        : perSecond_(perSecond), burst_(burst), milliTokens_(std::int64_t{burst} * 1000) {}
    // Takes one answer at nowMs (a monotonic clock); false when none is left.
    bool take(std::int64_t nowMs);

private:
    int perSecond_;
    int burst_;
    std::int64_t milliTokens_;
    std::optional<std::int64_t> lastMs_;
};

} // namespace pellamy::discovery
