#pragma once
// Runs the Qt event loop until a condition holds or a generous deadline passes. Tests use
// it to wait for socket events; it never asserts on how long anything took.

#include <functional>

namespace pellamy::test {

bool waitUntil(const std::function<bool()>& condition, int deadlineMs = 5000);
// Lets pending events run for a short while, to show that nothing more arrives.
void settle(int ms = 100);

} // namespace pellamy::test
