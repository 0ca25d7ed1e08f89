#pragma once
// This machine's addresses on its networks, for the links a host hands out.

#include <string>
#include <vector>

namespace pellamy::platform {

// The IPv4 address of every interface that is up and not the loopback, in the system's
// order, each once.
std::vector<std::string> networkAddresses();

// The login name of the user running the program; empty when the system knows none.
std::string loginName();

} // namespace pellamy::platform
