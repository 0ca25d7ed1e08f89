// Property: whatever a player types or pastes, an address the client takes from it is four
// decimal numbers, an IPv6 address in its short form, or a host name, and never text that
// the system's address reader takes for another address ("0x7f.1", "2130706433" and "0177.0.0.1"
// are all 127.0.0.1); links and typed addresses agree, and what is taken reads back as itself.

#include "client/invitation.h"
#include "fuzz_check.h"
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
        FUZZ_CHECK(!reading.problem.empty(), "an address refused says why");
        return;
    }
    const std::string& host = reading.address->host;
    const std::optional<std::uint32_t> dotted = net::dottedQuad(host);
    const std::optional<std::array<std::uint8_t, 16>> v6 = net::ipv6Address(host);
    FUZZ_CHECK(dotted || v6 || net::isHostName(host),
               "an address taken is four decimal numbers, an IPv6 address or a host name");
    if (v6) {
        // The short form the system writes, and the address the system reads from it.
        in6_addr system{};
        FUZZ_CHECK(inet_pton(AF_INET6, host.c_str(), &system) == 1 &&
                       std::memcmp(system.s6_addr, v6->data(), 16) == 0,
                   "an IPv6 address taken is the one the system reads from the text");
        FUZZ_CHECK(net::ipv6Text(*v6) == host, "an IPv6 address is taken in its short form");
    }
    in_addr parsed{};
    FUZZ_CHECK(inet_aton(host.c_str(), &parsed) == 0 || (dotted && ntohl(parsed.s_addr) == *dotted),
               "the system reaches the address written, never another it reads in the text");
    const client::AddressReading again =
        client::readTableAddress(client::addressText(*reading.address));
    FUZZ_CHECK(again.address && *again.address == *reading.address,
               "an address taken reads back as itself from its text");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    check(client::readTableAddress(text));
    check(client::readInvitation("pellamy://" + text));
    return 0;
}
