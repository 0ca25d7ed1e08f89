#include "platform/network_addresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace pellamy::platform {

namespace {

// An IPv6 address is of use in a link when it reaches beyond the link it is on: not a
// link-local one (it needs the interface's name, which no other machine shares), not
// multicast, not one of the reserved blocks with the first 64 bits all zero (loopback,
// unspecified, IPv4-mapped) nor fe00::/9.
bool reachesBeyondItsLink(const in6_addr& a) {
    const unsigned char* b = a.s6_addr;
    if (std::all_of(b, b + 8, [](unsigned char c) { return c == 0; }))
        return false;
    if (b[0] == 0xff)
        return false; // multicast
    if (b[0] == 0xfe && (b[1] & 0xc0) != 0xc0)
        return false; // fe80::/10 link-local, fe00::/9 reserved; fec0::/10 site-local stays
    return true;
}

} // namespace

std::vector<std::string> networkAddresses() {
    ifaddrs* all = nullptr;
    if (::getifaddrs(&all) != 0)
        return {};
    // The system lists every interface once (as a link) before any address: its order is
    // the interfaces' order, and each interface's addresses follow in the order given.
    std::vector<std::string> interfaces;
    for (const ifaddrs* entry = all; entry; entry = entry->ifa_next) {
        if (entry->ifa_name &&
            std::find(interfaces.begin(), interfaces.end(), entry->ifa_name) == interfaces.end())
            interfaces.emplace_back(entry->ifa_name);
    }
    std::vector<std::string> found;
    for (const std::string& name : interfaces) {
        for (const ifaddrs* entry = all; entry; entry = entry->ifa_next) {
            if (!entry->ifa_name || name != entry->ifa_name || !entry->ifa_addr)
                continue;
            const unsigned flags = entry->ifa_flags;
            if (!(flags & IFF_UP) || !(flags & IFF_RUNNING) || (flags & IFF_LOOPBACK))
                continue;
            char text[INET6_ADDRSTRLEN] = {};
            if (entry->ifa_addr->sa_family == AF_INET) {
                const in_addr& a = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr;
                if ((ntohl(a.s_addr) >> 24) == 127)
                    continue;
                ::inet_ntop(AF_INET, &a, text, sizeof text);
            } else if (entry->ifa_addr->sa_family == AF_INET6) {
                const in6_addr& a =
                    reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr)->sin6_addr;
                if (!reachesBeyondItsLink(a))
                    continue;
                ::inet_ntop(AF_INET6, &a, text, sizeof text);
            } else {
                continue;
            }
            if (text[0] && std::find(found.begin(), found.end(), text) == found.end())
                found.emplace_back(text);
        }
    }
    ::freeifaddrs(all);
    return found;
}

std::string loginName() {
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_name)
        return entry->pw_name;
    const char* user = std::getenv("USER");
    return user ? user : "";
}

} // namespace pellamy::platform
