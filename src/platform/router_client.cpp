/*
 * Asks the home router for a TCP port forwarding, by NAT-PMP and then by UPnP IGD, and later
 * renews or removes what it got. openRouterPort runs tryNatpmp under one deadline and falls back
 * to tryUpnp; each fills a RouterMapping whose status ends as Open, NotPublic, Refused or
 * NoRouter. The UPnP path keeps the router's control URL, service type and this machine's LAN
 * address in the mapping, and renewRouterPort and removeRouterPort reuse them without discovering
 * again. The NAT-PMP path opens a new session for each call.
 */
#include "platform/router_client.h"

#include "platform/dotted_quad.h"

#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/upnpcommands.h>
#include <miniupnpc/upnperrors.h>
#include <natpmp.h>

#include <arpa/inet.h>
#include <sys/select.h>

#include <algorithm>
#include <cstring>

namespace pellamy::platform {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kDescription = "Pellamy table";
constexpr int kUpnpConflict = 718;      // ConflictInMappingEntry
constexpr int kUpnpOnlyPermanent = 725; // OnlyPermanentLeasesSupported

// NAT-PMP: sends nothing itself; waits for the answer to the request just sent, retrying
// as the library says, until `deadline`. The library's result.
int natpmpAnswer(natpmp_t& n, natpmpresp_t& response, Clock::time_point deadline) {
    // Each turn waits on the socket for the shorter of the library's retry timeout and the time
    // left, then lets the library read an answer or resend the request. For example, it waits 100
    // ms when the library wants 250 ms but only 100 ms are left.
    while (true) {
        const auto left =
            std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return NATPMP_TRYAGAIN;
        timeval timeout{};
        if (getnatpmprequesttimeout(&n, &timeout) < 0)
            return NATPMP_ERR_GETTIMEOFDAYERR;
        const long long wanted = timeout.tv_sec * 1000000LL + timeout.tv_usec;
        // A negative retry time counts as zero, so select never gets a negative timeout.
        const long long wait = std::min<long long>(std::max(wanted, 0LL), left.count());
        timeout.tv_sec = static_cast<time_t>(wait / 1000000);
        timeout.tv_usec = static_cast<suseconds_t>(wait % 1000000);
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(n.s, &readable);
        select(n.s + 1, &readable, nullptr, nullptr, &timeout);
        const int result = readnatpmpresponseorretry(&n, &response);
        if (result != NATPMP_TRYAGAIN)
            return result;
    }
}

// NAT-PMP's result codes as the library gives them (-49 - code) back to the code.
int natpmpCode(int result) {
    // Turns a router's error result into its own code, so -51 becomes 2. Results above the
    // library's undefined-error value, or below -60, give 0, so no number is shown.
    return result <= NATPMP_ERR_UNDEFINEDERROR && result >= -60 ? -result - 49 : 0;
}

RouterMapping tryNatpmp(std::uint16_t port, Clock::time_point deadline) {
    RouterMapping mapping;
    mapping.internalPort = port;
    mapping.status.state = RouterState::NoRouter;
    natpmp_t n;
    if (initnatpmp(&n, 0, 0) < 0)
        return mapping;
    natpmpresp_t response{};
    int result = sendpublicaddressrequest(&n) < 0 ? -1 : natpmpAnswer(n, response, deadline);
    if (result < 0 || response.type != NATPMP_RESPTYPE_PUBLICADDRESS) {
        closenatpmp(&n);
        // Only results from the library's undefined-error value down to just above NATPMP_TRYAGAIN
        // make this Refused. A timeout, a local failure or an answer of another type stays
        // NoRouter.
        if (result <= NATPMP_ERR_UNDEFINEDERROR && result > NATPMP_TRYAGAIN) {
            mapping.status = {RouterState::Refused, "NAT-PMP", {}, 0, natpmpCode(result)};
        }
        return mapping;
    }
    mapping.status.protocol = "NAT-PMP";
    const std::uint32_t outside = ntohl(response.pnu.publicaddress.addr.s_addr);
    if (!isPublicIpv4(outside)) {
        closenatpmp(&n);
        mapping.status.state = RouterState::NotPublic;
        mapping.status.publicAddress = ipv4Text(outside);
        return mapping;
    }
    response = {};
    result = sendnewportmappingrequest(&n, NATPMP_PROTOCOL_TCP, port, port, kRouterLeaseSeconds) < 0
                 ? -1
                 : natpmpAnswer(n, response, deadline + std::chrono::milliseconds(500));
    closenatpmp(&n);
    if (result < 0 || response.type != NATPMP_RESPTYPE_TCPPORTMAPPING ||
        response.pnu.newportmapping.mappedpublicport == 0 ||
        response.pnu.newportmapping.privateport != port) {
        mapping.status.state = RouterState::Refused;
        mapping.status.code = natpmpCode(result);
        return mapping;
    }
    mapping.status.state = RouterState::Open;
    mapping.status.publicAddress = ipv4Text(outside);
    mapping.status.publicPort = response.pnu.newportmapping.mappedpublicport;
    // The lease kept is the shorter of the router's lifetime and the one asked for, so a grant of
    // 7200 seconds is kept as 3600.
    mapping.leaseSeconds = static_cast<int>(
        std::min<std::uint32_t>(response.pnu.newportmapping.lifetime, kRouterLeaseSeconds));
    return mapping;
}

void removeNatpmp(const RouterMapping& mapping) {
    natpmp_t n;
    if (initnatpmp(&n, 0, 0) < 0)
        return;
    natpmpresp_t response{};
    // A lifetime of 0 asks the router to drop the mapping; the answer is awaited for at most one
    // second and its result is ignored.
    if (sendnewportmappingrequest(&n, NATPMP_PROTOCOL_TCP, mapping.internalPort,
                                  mapping.status.publicPort, 0) >= 0)
        natpmpAnswer(n, response, Clock::now() + std::chrono::milliseconds(1000));
    closenatpmp(&n);
}

// Adds the mapping from status.publicPort outside to internalPort on lanAddress, at the control
// URL and service type tryUpnp stored, and returns the library's result.
int upnpAdd(const RouterMapping& m, const char* lease) {
    const std::string external = std::to_string(m.status.publicPort);
    const std::string internal = std::to_string(m.internalPort);
    return UPNP_AddPortMapping(m.controlUrl.c_str(), m.serviceType.c_str(), external.c_str(),
                               internal.c_str(), m.lanAddress.c_str(), kDescription, "TCP", nullptr,
                               lease);
}

RouterMapping tryUpnp(std::uint16_t port, std::chrono::milliseconds discovery) {
    RouterMapping mapping;
    mapping.upnp = true;
    mapping.internalPort = port;
    mapping.status.state = RouterState::NoRouter;
    int error = 0;
    UPNPDev* devices =
        upnpDiscoverDevice("urn:schemas-upnp-org:device:InternetGatewayDevice:1",
                           static_cast<int>(discovery.count()), nullptr, nullptr, 0, 0, 2, &error);
    if (!devices)
        return mapping;
    UPNPUrls urls{};
    IGDdatas data{};
    char lan[64] = {};
    // Accepted further down only when it returns 1 or 2; it also writes this machine's LAN address
    // into `lan`.
    const int found = UPNP_GetValidIGD(devices, &urls, &data, lan, sizeof lan);
    freeUPNPDevlist(devices);
    if (found == 0)
        return mapping;
    // A device may name any place for its commands: only the router itself is asked, on
    // the home network.
    const bool usable = (found == 1 || found == 2) && urls.controlURL && urls.rootdescURL &&
                        sameHttpHost(urls.controlURL, urls.rootdescURL) &&
                        onHomeNetwork(urls.controlURL) && dottedQuad(lan) &&
                        std::strlen(data.first.servicetype) > 0;
    if (usable) {
        mapping.controlUrl = urls.controlURL;
        mapping.serviceType = data.first.servicetype;
        mapping.lanAddress = lan;
    }
    // The strings were copied into the mapping above, so the URLs can be freed before the commands
    // that use them.
    FreeUPNPUrls(&urls);
    if (!usable)
        return mapping;
    mapping.status.protocol = "UPnP";
    char outside[16] = {};
    if (UPNP_GetExternalIPAddress(mapping.controlUrl.c_str(), mapping.serviceType.c_str(),
                                  outside) != UPNPCOMMAND_SUCCESS) {
        mapping.status.state = RouterState::NotPublic;
        return mapping;
    }
    outside[sizeof outside - 1] = '\0';
    const std::optional<std::string> address = publicIpv4(outside);
    if (!address) {
        mapping.status.state = RouterState::NotPublic;
        // Shown only when it is an address at all.
        if (const auto any = dottedQuad(outside))
            mapping.status.publicAddress = ipv4Text(*any);
        return mapping;
    }
    mapping.status.publicPort = port;
    mapping.leaseSeconds = kRouterLeaseSeconds;
    const std::string lease = std::to_string(kRouterLeaseSeconds);
    int result = upnpAdd(mapping, lease.c_str());
    // A router that takes only permanent leases is asked again with lease 0. A leaseSeconds of 0
    // then keeps RouterPort from scheduling renewals.
    if (result == kUpnpOnlyPermanent) {
        mapping.leaseSeconds = 0;
        result = upnpAdd(mapping, "0");
    }
    if (result == kUpnpConflict) {
        // Another machine holds the port outside: any free one will do.
        char reserved[8] = {};
        const std::string internal = std::to_string(port);
        result =
            UPNP_AddAnyPortMapping(mapping.controlUrl.c_str(), mapping.serviceType.c_str(),
                                   internal.c_str(), internal.c_str(), mapping.lanAddress.c_str(),
                                   kDescription, "TCP", nullptr, lease.c_str(), reserved);
        // The reserved port comes back as text and is accepted only as one to five digits, so
        // std::stoi cannot overflow, and only within 1 to 65535. For example, "70000" turns a
        // success into an invalid response.
        reserved[sizeof reserved - 1] = '\0';
        const std::string text = reserved;
        const bool digits = !text.empty() && text.size() <= 5 &&
                            text.find_first_not_of("0123456789") == std::string::npos;
        const int value = digits ? std::stoi(text) : 0;
        if (result == UPNPCOMMAND_SUCCESS && (value < 1 || value > 65535))
            result = UPNPCOMMAND_INVALID_RESPONSE;
        // Any failure here is reported as the conflict, so the player sees 718 rather than the
        // library's own error.
        if (result == UPNPCOMMAND_SUCCESS)
            mapping.status.publicPort = static_cast<std::uint16_t>(value);
        else
            result = kUpnpConflict;
    }
    if (result != UPNPCOMMAND_SUCCESS) {
        mapping.status.state = RouterState::Refused;
        // Only a router error number from 1 to 99999 is shown; the library's negative codes give
        // 0.
        mapping.status.code = result > 0 && result < 100000 ? result : 0;
        return mapping;
    }
    mapping.status.state = RouterState::Open;
    mapping.status.publicAddress = *address;
    return mapping;
}

} // namespace

RouterMapping openRouterPort(std::uint16_t port, std::chrono::milliseconds discovery) {
    // NAT-PMP gets the whole discovery time as its deadline; UPnP then gets the same amount again
    // for its own discovery.
    RouterMapping pmp = tryNatpmp(port, Clock::now() + discovery);
    // An opened port, or a router that answered with an address not on the internet, ends the
    // search. A refusal or silence goes on to UPnP.
    if (pmp.status.state == RouterState::Open || pmp.status.state == RouterState::NotPublic)
        return pmp;
    RouterMapping upnp = tryUpnp(port, discovery);
    // A router that refused says more than one that never answered.
    if (upnp.status.state == RouterState::NoRouter && pmp.status.state == RouterState::Refused)
        return pmp;
    return upnp;
}

bool renewRouterPort(RouterMapping& mapping) {
    if (!mapping.held())
        return false;
    // UPnP renews by adding the same mapping again with the lease it was granted, which is 0 for a
    // permanent one.
    if (mapping.upnp) {
        const std::string lease = std::to_string(mapping.leaseSeconds);
        return upnpAdd(mapping, lease.c_str()) == UPNPCOMMAND_SUCCESS;
    }
    // NAT-PMP asks afresh within two seconds and takes the answer only if it has the same public
    // address and port. Otherwise `mapping` is left unchanged and false is returned.
    RouterMapping again = tryNatpmp(mapping.internalPort, Clock::now() + std::chrono::seconds(2));
    if (!again.held() || again.status.publicAddress != mapping.status.publicAddress ||
        again.status.publicPort != mapping.status.publicPort)
        return false;
    mapping = again;
    return true;
}

void removeRouterPort(const RouterMapping& mapping) {
    if (!mapping.held())
        return;
    if (mapping.upnp) {
        const std::string external = std::to_string(mapping.status.publicPort);
        UPNP_DeletePortMapping(mapping.controlUrl.c_str(), mapping.serviceType.c_str(),
                               external.c_str(), "TCP", nullptr);
        return;
    }
    removeNatpmp(mapping);
}

} // namespace pellamy::platform
