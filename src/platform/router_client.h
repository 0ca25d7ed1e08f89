#pragma once
// Asking the home router to forward a TCP port to this machine: NAT-PMP (libnatpmp) first,
// as it answers at once where it is spoken, then UPnP IGD (miniupnpc). Every call blocks
// on the network, within the time it is given or the library's own timeouts (a few
// seconds), so none of them may run on the GUI thread (platform/router_port.h runs them on
// a thread of their own). No Qt.

#include "platform/router_rules.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace pellamy::platform {

// A forwarded port, and what it takes to renew and remove it.
struct RouterMapping {
    RouterStatus status;
    bool upnp = false;
    std::string controlUrl;  // UPnP: where the router takes its commands
    std::string serviceType; // UPnP: the connection service named there
    std::string lanAddress;  // UPnP: this machine's address towards the router
    std::uint16_t internalPort = 0;
    int leaseSeconds = 0; // 0: the router keeps it until it is removed
    bool held() const { return status.state == RouterState::Open; }
};

// Asks for `port` to be forwarded (the same port outside when the router allows it) for
// kRouterLeaseSeconds; `discovery` bounds the time spent finding a router.
RouterMapping openRouterPort(std::uint16_t port,
                             std::chrono::milliseconds discovery = std::chrono::milliseconds(1000));
// Asks again for the same forwarding, for a new lease; false when the router would not.
bool renewRouterPort(RouterMapping& mapping);
// Removes the forwarding (best effort: a router that does not answer lets the lease run
// out).
void removeRouterPort(const RouterMapping& mapping);

} // namespace pellamy::platform
