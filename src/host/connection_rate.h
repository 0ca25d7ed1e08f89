#pragma once
// How many connections one address may open in a while. A peer that opens connection
// after connection (to hold the slots, or to make the table announce arrival after
// arrival) has the extra ones turned away before they reach the table.

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>

namespace pellamy::host {

class ConnectionRate {
public:
    ConnectionRate(int perWindow, std::int64_t windowMs)
        : perWindow_(perWindow), windowMs_(windowMs) {}

    // Records a connection from the address at the given time; false when the address has
    // already opened perWindow connections within the window before it.
    bool admit(const std::string& address, std::int64_t nowMs);

private:
    void forgetBefore(std::int64_t cutoff);

    int perWindow_;
    std::int64_t windowMs_;
    std::unordered_map<std::string, std::deque<std::int64_t>> recent_;
};

} // namespace pellamy::host
