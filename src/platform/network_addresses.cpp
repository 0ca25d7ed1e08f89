#include "platform/network_addresses.h"

#include <QHostAddress>
#include <QNetworkInterface>

#include <algorithm>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace pellamy::platform {

std::vector<std::string> networkAddresses() {
    std::vector<std::string> found;
    for (const QNetworkInterface& face : QNetworkInterface::allInterfaces()) {
        const auto flags = face.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) ||
            !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : face.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.isLoopback())
                continue;
            // An IPv6 address is of use in a link when it reaches beyond the link it is on
            // (a link-local one needs the interface's name, which no other machine shares).
            const bool v6 = ip.protocol() == QAbstractSocket::IPv6Protocol && ip.isGlobal() &&
                            !ip.isLinkLocal() && !ip.isMulticast();
            if (ip.protocol() != QAbstractSocket::IPv4Protocol && !v6)
                continue;
            const std::string text = ip.toString().toStdString();
            if (std::find(found.begin(), found.end(), text) == found.end())
                found.push_back(text);
        }
    }
    return found;
}

std::string loginName() {
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_name)
        return entry->pw_name;
    const char* user = std::getenv("USER");
    return user ? user : "";
}

} // namespace pellamy::platform
