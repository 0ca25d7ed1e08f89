/*
 * Judges what a router reports: whether an IPv4 address is on the internet, whether a command URL
 * names the router's own host on a private network, and how an address is written back. publicIpv4
 * and onHomeNetwork both read text with dottedQuad and then apply isPublicIpv4. sameHttpHost and
 * onHomeNetwork both go through httpAuthority, so a URL it cannot read fails both checks.
 * routerStatusText turns a RouterStatus into the sentence the hosting player reads.
 */
#include "platform/router_rules.h"

#include "platform/dotted_quad.h"

#include <array>

namespace pellamy::platform {

std::string ipv4Text(std::uint32_t a) {
    return std::to_string(a >> 24) + '.' + std::to_string((a >> 16) & 0xFF) + '.' +
           std::to_string((a >> 8) & 0xFF) + '.' + std::to_string(a & 0xFF);
}

bool isPublicIpv4(std::uint32_t address) {
    struct Block {
        std::uint32_t network;
        int bits;
    };
    static constexpr std::array<Block, 15> kSpecial{{
        {0x00000000u, 8},
        {0x0A000000u, 8},
        {0x64400000u, 10},
        {0x7F000000u, 8},
        {0xA9FE0000u, 16},
        {0xAC100000u, 12},
        {0xC0000000u, 24},
        {0xC0000200u, 24},
        {0xC0A80000u, 16},
        {0xC6120000u, 15},
        {0xC6336400u, 24},
        {0xCB007100u, 24},
        {0xE0000000u, 4},
        {0xF0000000u, 4},
        {0xFFFFFFFFu, 32},
    }};
    for (const Block& block : kSpecial) {
        // The mask keeps the block's prefix length of top bits, so 12 keeps the top 12. A length
        // of 0 is handled apart because shifting a 32-bit value by 32 is undefined.
        const std::uint32_t mask = block.bits == 0 ? 0 : ~0u << (32 - block.bits);
        if ((address & mask) == block.network)
            return false;
    }
    return true;
}

std::optional<std::string> publicIpv4(std::string_view routerText) {
    const std::optional<std::uint32_t> address = dottedQuad(routerText);
    if (!address || !isPublicIpv4(*address))
        return std::nullopt;
    return ipv4Text(*address);
}

namespace {

// "host:port" of an http URL, host in lower case; empty when it is none.
std::string httpAuthority(std::string_view url) {
    constexpr std::string_view scheme = "http://";
    if (url.size() <= scheme.size())
        return {};
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if ((url[i] | 0x20) != scheme[i])
            return {};
    url.remove_prefix(scheme.size());
    // The authority ends at the first '/', '?' or '#'; one with user information ('@') is refused.
    std::string authority(url.substr(0, url.find_first_of("/?#")));
    if (authority.empty() || authority.find('@') != std::string::npos)
        return {};
    for (char& c : authority)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (authority.find(':', authority.rfind(']') == std::string::npos ? 0 : authority.rfind(']')) ==
        std::string::npos)
        authority += ":80";
    return authority;
}

} // namespace

bool sameHttpHost(std::string_view a, std::string_view b) {
    const std::string first = httpAuthority(a);
    // Two URLs that both fail to read never count as the same host.
    return !first.empty() && first == httpAuthority(b);
}

bool onHomeNetwork(std::string_view url) {
    const std::string authority = httpAuthority(url);
    // The host is what comes before the last colon, which every authority httpAuthority returns
    // contains.
    const std::size_t colon = authority.rfind(':');
    if (authority.empty() || colon == std::string::npos)
        return false;
    const std::optional<std::uint32_t> host =
        dottedQuad(std::string_view(authority).substr(0, colon));
    if (!host || isPublicIpv4(*host))
        return false;
    // Private, shared or link-local: where a home router is; not loopback, nothing, or
    // a group.
    const std::uint32_t first = *host >> 24;
    return first != 0 && first != 127 && first < 224;
}

std::string routerStatusText(const RouterStatus& status, std::uint16_t port) {
    const std::string p = std::to_string(port);
    const std::string byHand =
        "forward TCP port " + p + " to this computer in your router's settings by hand";
    switch (status.state) {
    case RouterState::Off:
        return {};
    case RouterState::Asking:
        return "Asking your router to open port " + p + " for players from the internet...";
    case RouterState::Open:
        // Shows the public port the router gave, which after a UPnP conflict can differ from the
        // table's port p.
        return "Your router forwards port " + std::to_string(status.publicPort) + " (" +
               status.protocol + "): players from the internet join with the public link.";
    case RouterState::NoRouter:
        return "No router answered, so players from the internet cannot join yet. Switch on "
               "UPnP or NAT-PMP in your router's settings, or " +
               byHand + ". Players on your own network join with the links above.";
    case RouterState::Refused:
        return "Your router refused to open port " + p +
               (status.code != 0
                    ? " (" + status.protocol + " error " + std::to_string(status.code) + ")"
                    : std::string()) +
               ", so players from the internet cannot join. Allow it in the router's UPnP or "
               "NAT-PMP settings, or " +
               byHand + ".";
    case RouterState::NotPublic:
        return "Your router opened port " + p + ", but " +
               (status.publicAddress.empty()
                    ? std::string("it has no address on the internet")
                    : "its own address " + status.publicAddress + " is not on the internet") +
               ": another router or your provider stands in between, so players from the "
               "internet still cannot reach this table. Ask them to join over IPv6, or open "
               "the port on that other router.";
    }
    // Reached only for a value outside the enumeration.
    return {};
}

} // namespace pellamy::platform
