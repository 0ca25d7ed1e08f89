#pragma once
// A network of the test program's own, so the real program can host on 7772 and reach
// the lobby on 9001 however busy those ports are on the machine: a game the developer is
// playing, or another test run, holds them in another network and is never touched.

#include <string>

namespace pellamy::e2e {

// Moves this process, and every process it starts afterwards, into a new network
// namespace with only its loopback interface up. Must run before the first thread
// starts. Returns an empty text when done, else why not (the tests then share the
// machine's network and its ports).
std::string enterPrivateNetwork();

// Whether `port` on every address can be listened on now.
bool portFree(int port);

} // namespace pellamy::e2e
