#pragma once
// This machine's addresses on its networks, for the links a host hands out.

#include <string>
#include <vector>

namespace pellamy::platform {

// The IPv4 addresses of every interface that is up and not the loopback, and its IPv6
// addresses that reach beyond their own link (global and unique local ones), in the
// system's order, each once. IPv6 ones are written without brackets.
std::vector<std::string> networkAddresses();

// The login name of the user running the program; empty when the system knows none.
std::string loginName();

} // namespace pellamy::platform
