// Property: whatever a player types or pastes, an address the client takes from it is four
// decimal numbers, an IPv6 address in its short form, or a host name, and never text that
// the system's address reader takes for another address ("0x7f.1", "2130706433" and "0177.0.0.1"
// are all 127.0.0.1); links and typed addresses agree, and what is taken reads back as itself.

#include "client/invitation.h"
#include "net/tsock_address.h"

#include <arpa/inet.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace pellamy;

namespace {

void check(const client::AddressReading& reading) {
    if (!reading.address) {
        if (reading.problem.empty())
            std::abort(); // a refusal says why
        return;
    }
    const std::string& host = reading.address->host;
    const std::optional<std::uint32_t> dotted = net::dottedQuad(host);
    const std::optional<std::array<std::uint8_t, 16>> v6 = net::ipv6Address(host);
    if (!dotted && !v6 && !net::isHostName(host))
        std::abort();
    if (v6) {
        // The short form the system writes, and the address the system reads from it.
        in6_addr system{};
        if (inet_pton(AF_INET6, host.c_str(), &system) != 1 ||
            std::memcmp(system.s6_addr, v6->data(), 16) != 0 || net::ipv6Text(*v6) != host)
            std::abort();
    }
    in_addr parsed{};
    if (inet_aton(host.c_str(), &parsed) != 0 && (!dotted || ntohl(parsed.s_addr) != *dotted))
        std::abort(); // the system would reach another address than the one written
    const client::AddressReading again =
        client::readTableAddress(client::addressText(*reading.address));
    if (!again.address || *again.address != *reading.address)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    check(client::readTableAddress(text));
    check(client::readInvitation("pellamy://" + text));
    return 0;
}
