/*
 * Reads what a player types or pastes as a table's address (a host, a host and port, a bracketed
 * or bare IPv6 address, or an invitation link of the program's scheme) into a TableAddress or a
 * refusal the player can read, and writes addresses back as text and links. readTableAddress trims
 * the text, caps its length and hands invitation links to readInvitation. Both end in
 * readHostAndPort, which picks the form and rewrites dotted IPv4 and IPv6 text in one normal form.
 * Remembered addresses pass through the same readers when loaded from the profile store, so stored
 * entries are checked again, kept once regardless of letter case, and capped at
 * kRememberedAddresses.
 */
#include "client/invitation.h"

#include "chat/shown_text.h"
#include "client/settings.h"
#include "net/message.h"
#include "net/tsock_address.h"

#include <algorithm>

namespace pellamy::client {

namespace {

constexpr std::string_view kExample = "such as 192.168.1.20 or gamebox.lan";

// Only space and tab count as blanks; trimming leaves any other whitespace in place.
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// ASCII letters only: other bytes pass unchanged, so letters outside ASCII still compare by case.
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only the first prefix.size() characters of `text` are compared; anything after them is ignored.
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (lower(text[i]) != lower(prefix[i]))
            return false;
    return true;
}

// Host names are the same in any letter case.
bool sameAddress(std::string_view a, std::string_view b) {
    // Equal lengths plus a full-length prefix match make this whole-string equality ignoring case,
    // so "GameBox.lan" matches "gamebox.LAN".
    return a.size() == b.size() && startsWithIgnoringCase(a, b);
}

AddressReading refused(std::string problem) {
    return {std::nullopt, std::move(problem)};
}

// Four numbers from 0 to 255, written back without leading zeros: the system would read a
// leading zero as octal ("010" as 8) and connect somewhere the player did not mean.
std::optional<std::string> dottedAddress(std::string_view host) {
    const std::optional<std::uint32_t> address = net::dottedQuad(host);
    if (!address)
        return std::nullopt;
    return std::to_string(*address >> 24) + "." + std::to_string((*address >> 16) & 0xFF) + "." +
           std::to_string((*address >> 8) & 0xFF) + "." + std::to_string(*address & 0xFF);
}

// The port after a host's ":", 1 to 65535.
std::optional<std::uint16_t> portNumber(std::string_view port) {
    // Allowing at most five digits keeps `value` below 100000, so the int cannot overflow; "0" and
    // "70000" then fail the range check, and an empty port fails as not digits.
    int value = 0;
    const bool digits =
        !port.empty() && port.size() <= 5 && std::all_of(port.begin(), port.end(), isDigit);
    if (digits)
        for (char c : port)
            value = value * 10 + (c - '0');
    if (!digits || value < 1 || value > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

constexpr std::string_view kPortProblem = "The port after \":\" must be a number from 1 to 65535.";

// An IPv6 address, written back in its short form; one that holds an IPv4 address
// (::ffff:192.0.2.7) as that address. Addresses that cannot be a table's (none at all,
// a group of machines) are refused, as the system would only fail on them later.
AddressReading ipv6Table(std::string_view host, std::uint16_t port) {
    const auto bytes = net::ipv6Address(host);
    if (!bytes)
        return refused("An IPv6 address is up to eight groups of hexadecimal digits joined by "
                       "\":\", such as [2001:db8::1]; with a port, in brackets: "
                       "[2001:db8::1]:7790.");
    // A first byte of 0xFF is an IPv6 multicast address, and all zero bytes is the unspecified
    // address.
    if ((*bytes)[0] == 0xFF ||
        std::all_of(bytes->begin(), bytes->end(), [](std::uint8_t b) { return b == 0; }))
        return refused("That IPv6 address cannot be a table's: write the host's own address.");
    std::string text = net::ipv6Text(*bytes);
    if (text.rfind("::ffff:", 0) == 0 && text.find('.') != std::string::npos)
        text = text.substr(7);
    return {TableAddress{text, port}, {}};
}

// "HOST", "HOST:PORT", "[IPV6]", "[IPV6]:PORT" or a bare IPv6 address, with nothing around
// it.
AddressReading readHostAndPort(std::string_view text) {
    if (text.empty())
        return refused("Enter the address of the table: the host's IP address or name, " +
                       std::string(kExample) + ".");
    // In the bracketed form, whatever follows "]" must be empty or ":" and a port; "[::1]x" gets
    // the port refusal.
    if (text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos)
            return refused("An IPv6 address in brackets needs its \"]\", such as "
                           "[2001:db8::1]:7790.");
        std::uint16_t port = kGamePort;
        const std::string_view after = text.substr(close + 1);
        if (!after.empty()) {
            const std::optional<std::uint16_t> number =
                after.front() == ':' ? portNumber(after.substr(1)) : std::nullopt;
            if (!number)
                return refused(std::string(kPortProblem));
            port = *number;
        }
        return ipv6Table(text.substr(1, close - 1), port);
    }
    // A plain host name or IPv4 address has at most one colon, the one before its port.
    if (std::count(text.begin(), text.end(), ':') > 1) {
        // Without brackets the last group and a port cannot be told apart, so it is all
        // address.
        if (net::ipv6Address(text))
            return ipv6Table(text, kGamePort);
        return refused("An IPv6 address with a port is written in brackets, such as "
                       "[2001:db8::1]:7790.");
    }
    TableAddress address;
    std::string_view host = text;
    // The first colon splits host from port; "gamebox.lan:" has an empty port and is refused
    // before the host is looked at.
    if (const std::size_t colon = text.find(':'); colon != std::string_view::npos) {
        host = text.substr(0, colon);
        const std::optional<std::uint16_t> port = portNumber(text.substr(colon + 1));
        if (!port)
            return refused(std::string(kPortProblem));
        address.port = *port;
    }
    // Text such as ":7790" arrives here with its port read but no host.
    if (host.empty())
        return refused("The address has no host before the port: write the host's IP address "
                       "or name, " +
                       std::string(kExample) + ".");
    if (std::optional<std::string> dotted = dottedAddress(host)) {
        address.host = *dotted;
        return {address, {}};
    }
    if (net::isHostName(host)) {
        address.host = std::string(host);
        return {address, {}};
    }
    // Digits first and no name: an address in a form other than four decimal numbers
    // ("127.1", "0x7f.1"), which the system would still take, for another address.
    if (isDigit(host.front()))
        return refused("An IP address is four numbers from 0 to 255 joined by dots, such as "
                       "192.168.1.20.");
    return refused("That is not an address: write the host's IP address or name, " +
                   std::string(kExample) + ", with no spaces.");
}

} // namespace

// Only the scheme and ":" are checked, so a link without "//" is still sent to readInvitation and
// refused there with the full prefix.
bool isInvitation(std::string_view text) {
    return startsWithIgnoringCase(text, std::string(kInvitationScheme) + ":");
}

AddressReading readInvitation(std::string_view link) {
    link = trimmed(link);
    // The length is checked after trimming, so surrounding blanks do not count against
    // kAddressTextBytes.
    if (link.size() > kAddressTextBytes)
        return refused("That invitation link is too long to be one.");
    const std::string prefix = std::string(kInvitationScheme) + "://";
    if (!startsWithIgnoringCase(link, prefix))
        return refused("An invitation link starts with " + prefix + ", such as " + prefix +
                       "192.168.1.20.");
    std::string_view rest = link.substr(prefix.size());
    // At most one trailing slash is dropped; "//" at the end leaves a slash that the next check
    // refuses.
    if (!rest.empty() && rest.back() == '/')
        rest.remove_suffix(1);
    // These characters would begin a path, query, fragment, user part or escape, none of which a
    // table link holds.
    if (rest.find_first_of("/?#@%\\") != std::string_view::npos)
        return refused("An invitation link holds only the table's address and port, such as " +
                       prefix + "192.168.1.20:7790.");
    if (rest.find_first_of(" \t") != std::string_view::npos)
        return refused("An invitation link has no spaces in it.");
    return readHostAndPort(rest);
}

AddressReading readTableAddress(std::string_view text) {
    text = trimmed(text);
    if (text.size() > kAddressTextBytes)
        return refused("That address is too long to be one.");
    if (isInvitation(text))
        return readInvitation(text);
    if (text.find_first_of(" \t") != std::string_view::npos)
        return refused("That is not an address: write the host's IP address or name, " +
                       std::string(kExample) + ", with no spaces.");
    return readHostAndPort(text);
}

std::string addressText(const TableAddress& address) {
    const std::string host = net::bracketed(address.host);
    // The game port is left out, so an address on it reads the same with or without ":PORT".
    if (address.port == kGamePort)
        return host;
    return host + ":" + std::to_string(address.port);
}

std::string invitationLink(const TableAddress& address) {
    return std::string(kInvitationScheme) + "://" + addressText(address);
}

std::string playerNameFrom(std::string_view typed) {
    // The typed name is cleaned, made into a shown name, then trimmed of spaces and tabs at both
    // ends.
    const std::string clean = chat::shownName(net::cleanText(typed));
    return std::string(trimmed(clean));
}

std::vector<std::string> withAddressFirst(std::vector<std::string> list,
                                          const std::string& address) {
    // Every entry equal to `address` ignoring case is removed first, so ["a", "B"] with "b"
    // becomes ["b", "a"].
    list.erase(
        std::remove_if(list.begin(), list.end(),
                       [&](const std::string& other) { return sameAddress(other, address); }),
        list.end());
    list.insert(list.begin(), address);
    // Entries past the limit are the oldest, since the newest is always inserted first.
    if (list.size() > kRememberedAddresses)
        list.resize(kRememberedAddresses);
    return list;
}

TableChoice loadTableChoice(const platform::ProfileStore& store) {
    TableChoice choice;
    choice.playername = playerNameFrom(readSetting(store, setting("Playername")));
    const std::string stored = readSetting(store, setting("Lastaddresses"));
    std::vector<std::string> found;
    std::size_t start = 0;
    // `start <= size` lets an empty setting or a trailing comma yield one empty piece, which
    // readTableAddress refuses and the loop skips; reading stops once kRememberedAddresses entries
    // are accepted.
    while (start <= stored.size() && found.size() < kRememberedAddresses) {
        std::size_t end = stored.find(',', start);
        if (end == std::string::npos)
            end = stored.size();
        AddressReading reading =
            readTableAddress(std::string_view(stored).substr(start, end - start));
        // Oldest last: putting each at the end keeps the stored order.
        if (reading.address) {
            // Entries are stored in addressText's form, so "GAMEBOX.LAN" and "gamebox.lan"
            // collapse into whichever comes first.
            const std::string text = addressText(*reading.address);
            if (std::none_of(found.begin(), found.end(),
                             [&](const std::string& f) { return sameAddress(f, text); }))
                found.push_back(text);
        }
        // After the last piece `end` equals the size, so `start` passes it and the loop ends.
        start = end + 1;
    }
    choice.lastaddresses = std::move(found);
    // Only the exact text "true" turns the setting on; anything else, including a missing setting,
    // reads as off.
    choice.openrouterport = readSetting(store, setting("OpenRouterPort")) == "true";
    return choice;
}

void saveTableChoice(platform::ProfileStore& store, const TableChoice& choice) {
    // The name is cleaned again on save, so a name set directly in `choice` is stored in the same
    // form as a loaded one.
    writeSetting(store, setting("Playername"), playerNameFrom(choice.playername));
    std::string joined;
    for (const std::string& address : choice.lastaddresses) {
        if (!joined.empty())
            joined += ',';
        joined += address;
    }
    writeSetting(store, setting("Lastaddresses"), joined);
    writeSetting(store, setting("OpenRouterPort"), choice.openrouterport ? "true" : "false");
}

} // namespace pellamy::client
