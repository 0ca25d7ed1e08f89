#pragma once
// What the game makes of a home router's answers when it asks it to forward the table's
// port (UPnP IGD or NAT-PMP), and what it tells the hosting player about it.
//
// A router's answers are treated like a peer's: the external address must be four decimal
// numbers of an address on the internet (a private, shared, loopback or otherwise special
// address would make a link that leads nowhere), a port must be 1 to 65535, and the place
// a router names for its commands must be the router itself. Nothing the router says is
// shown except the address and port that passed these checks.
//
// Standard C++ only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pellamy::platform {

// The hosting player's choice, as the windows offer it.
inline constexpr const char* kOpenRouterPortText =
    "Let players from the internet join (opens port 7772 on your router)";

// The port is asked for one hour at a time and asked again well before the hour is up.
inline constexpr int kRouterLeaseSeconds = 3600;
inline constexpr int kRouterRenewSeconds = 45 * 60;
// The hosting player waits at most this long to hear whether the port is open.
inline constexpr int kRouterAnswerMs = 5000;

// "203.0.113.9" from a router: the address written back, if it is four decimal numbers of
// an address that can be reached from the internet.
std::optional<std::string> publicIpv4(std::string_view routerText);
// The address (host order) is reachable from the internet: not 0/8, 10/8, 100.64/10,
// 127/8, 169.254/16, 172.16/12, 192.0.0/24, 192.0.2/24, 192.168/16, 198.18/15,
// 198.51.100/24, 203.0.113/24, multicast or 240/4.
bool isPublicIpv4(std::uint32_t address);
// The address (host order) as four decimal numbers; dottedQuad() (dotted_quad.h) reads it.
std::string ipv4Text(std::uint32_t address);

// "http://192.168.1.1:5000/ctl" and "http://192.168.1.1:5000/desc.xml" name the same
// host and port (letter case of the host ignored).
bool sameHttpHost(std::string_view a, std::string_view b);
// "http://192.168.1.1:5000/ctl": an http URL whose host is an IPv4 address of a private
// network, where a home router answers (never one on the internet, nor a name).
bool onHomeNetwork(std::string_view url);

// How asking the router went.
enum class RouterState {
    Off,      // the player did not ask for it
    Asking,   // waiting for the router
    Open,     // forwarded: the table has a public link
    NoRouter, // nothing answered
    Refused,  // a router answered but would not forward the port
    NotPublic // forwarded, but the router itself is not on the internet
};

struct RouterStatus {
    RouterState state = RouterState::Off;
    std::string protocol;      // "UPnP" or "NAT-PMP", once a router answered
    std::string publicAddress; // Open, and NotPublic's router address when it gave one
    std::uint16_t publicPort = 0;
    int code = 0; // the router's error number with Refused, when it gave one
};

// The sentence the hosting player reads about it; empty while Off. `port` is the table's.
std::string routerStatusText(const RouterStatus& status, std::uint16_t port);

} // namespace pellamy::platform
