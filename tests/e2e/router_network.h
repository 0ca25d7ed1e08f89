#pragma once
// A home behind a router, and the internet beyond it, for the tests of tables opened to
// the internet: three machines of a test network (private_network.h).
//
//   home 192.168.77.2 ── lan 192.168.77.0/24 ── router ── 11.22.33.0/24 ── internet 11.22.33.7
//                                            192.168.77.1 / 11.22.33.1 (wan0)
//
// The router forwards between its links, lets nothing in from the internet but what it
// has been asked to forward (nftables, the way Debian's miniupnpd expects its tables), and
// runs Debian's miniupnpd (UPnP IGD and NAT-PMP) on its home side when asked. The
// addresses on the internet side are public ones (only inside these namespaces): a router
// with a private outside address rightly refuses to forward anything.

#include "private_network.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <string>

namespace pellamy::e2e {

class RouterNetwork {
public:
    RouterNetwork();
    ~RouterNetwork();

    // The machines, links, routes and the router's tables; empty when done, else why not.
    std::string setUp();
    // miniupnpd on the router (in the foreground, its report kept); empty when it
    // answers, else why not.
    std::string startMiniupnpd();
    void stopMiniupnpd();
    QString miniupnpdReport();

    Machine& home() { return *home_; }
    Machine& router() { return *router_; }
    Machine& internet() { return *internet_; }
    static QString publicAddress() { return "11.22.33.1"; }
    static QString homeAddress() { return "192.168.77.2"; }
    // The router's forwarding rules as nft lists them (miniupnpd's chains).
    QString forwardings();

private:
    QTemporaryDir folder_;
    std::unique_ptr<Machine> home_, router_, internet_;
    QProcess miniupnpd_;
    QString report_;
    bool bridged_ = false;
};

// While it lives, this thread works in `machine`'s network: sockets made meanwhile belong
// to it (and stay there afterwards), as do threads started meanwhile.
class InNetwork {
public:
    explicit InNetwork(const Machine& machine);
    ~InNetwork();
    // Empty when the thread is in the machine's network, else why not.
    const std::string& problem() const { return problem_; }

private:
    int own_ = -1;
    std::string problem_;
};

} // namespace pellamy::e2e
