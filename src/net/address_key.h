#pragma once
// The address under which the host keeps a peer's limits (its allowance of relayed lines,
// its connections waiting for a login, its new connections in a while).
//
// An IPv4 address is itself. An IPv6 address stands for its /64 network, since one home
// or one machine usually holds a whole /64 and could otherwise take a fresh address for
// every connection: the key is the network's four groups followed by "::/64"
// ("2001:db8:1:2::/64"). An IPv4 address written in IPv6 form (::ffff:192.0.2.7) is the
// IPv4 address. Text that is neither is its own key.

#include <string>
#include <string_view>

namespace pellamy::net {

std::string addressKey(std::string_view host);

} // namespace pellamy::net
