/*
 * Turns the LobbyServer setting into the installer's HTTP address and builds the download window's
 * byte and file texts. installerUrl trims the setting and falls back to the default server when it
 * is blank. It then splits a host from an optional port, checks each part and appends the fixed
 * installer path. Any text that fails a check gives no address at all. The helpers in the unnamed
 * namespace serve only installerUrl.
 */
#include "windows/download_rules.h"

#include <cctype>

namespace pellamy::windows {

namespace {

// Letters, digits, hyphen, dot and underscore only. The cast to unsigned char keeps std::isalnum
// defined for bytes above 127.
bool hostChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
}

// Five digits at most, so the sum cannot overflow long. "0", "70000" and "80a" are refused, and
// "8080" passes.
bool validPort(std::string_view port) {
    if (port.empty() || port.size() > 5)
        return false;
    long value = 0;
    for (char c : port) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::optional<std::string> installerUrl(std::string_view server) {
    // Surrounding spaces from a hand-edited settings file are ignored, and a setting of only
    // spaces counts as blank.
    server = trimmed(server);
    if (server.empty())
        server = kDefaultLobbyServer;
    std::string_view host = server;
    std::string_view port;
    if (host.front() == '[') {
        // An IPv6 address in brackets, optionally with a port.
        const std::size_t close = host.find(']');
        // At least two characters must stand between the brackets. "[::]" has close 3 and passes;
        // "[:]" has close 2 and is refused.
        if (close == std::string_view::npos || close < 3)
            return std::nullopt;
        for (char c : host.substr(1, close - 1))
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.')
                return std::nullopt;
        std::string_view rest = host.substr(close + 1);
        host = host.substr(0, close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':')
                return std::nullopt;
            port = rest.substr(1);
            if (!validPort(port))
                return std::nullopt;
        }
    } else {
        // The split is at the first colon. For an unbracketed "::1" the port text is ":1", which
        // fails the digit check.
        if (const std::size_t colon = host.find(':'); colon != std::string_view::npos) {
            port = host.substr(colon + 1);
            host = host.substr(0, colon);
            if (!validPort(port))
                return std::nullopt;
        }
        // 253 characters is the longest DNS name.
        if (host.empty() || host.size() > 253 || host.front() == '.' || host.front() == '-')
            return std::nullopt;
        for (char c : host)
            if (!hostChar(c))
                return std::nullopt;
    }
    std::string url = "http://";
    url += host;
    if (!port.empty()) {
        url += ':';
        url += port;
    }
    url += kInstallerPath;
    return url;
}

std::string urlFileName(std::string_view url) {
    // A text without "/" is returned whole, and a trailing "/" gives an empty name. The installer
    // address gives "orbsetup.exe".
    const std::size_t slash = url.rfind('/');
    return std::string(slash == std::string_view::npos ? url : url.substr(slash + 1));
}

std::string receivedText(std::int64_t bytes) {
    return "Received " + std::to_string(bytes) + " bytes";
}

std::string bytesText(std::int64_t bytes) {
    return std::to_string(bytes) + " bytes";
}

std::string downloadingText(std::string_view file) {
    return "Downloading: " + std::string(file);
}

} // namespace pellamy::windows
