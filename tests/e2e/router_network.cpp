/*
 * Builds the test network of a home, a router and the internet out of two bridges and three
 * machines, each a set of namespaces. setUp makes the bridges and machines, gives the home its
 * default route through the router, turns on forwarding and loads the router's nftables rules from
 * a file in the temporary folder. startMiniupnpd needs setUp to have succeeded: it writes
 * miniupnpd's settings into the same folder and runs it on the router, gathering its output into
 * report_. InNetwork moves the calling thread into one machine's network namespace and returns it
 * when destroyed.
 */
#include "router_network.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace pellamy::e2e {

namespace {

// The home and the router's home side join the first bridge; the internet and the router's wan0
// join the second.
constexpr const char* kHomeBridge = "phome0";
constexpr const char* kInternetBridge = "pnet0";

// What a home router's firewall does: forward what goes out and its answers, and let in
// only what miniupnpd adds to its chains. The names are the ones given in its settings.
constexpr const char* kRuleset = R"(table inet pellamy {
    chain forward {
        type filter hook forward priority 0; policy drop;
        ct state established,related accept
        iifname "eth0" oifname "wan0" accept
        jump forwardupnp
    }
    chain forwardupnp {
    }
    chain prerouting {
        type nat hook prerouting priority -100; policy accept;
        jump preupnp
    }
    chain postrouting {
        type nat hook postrouting priority 100; policy accept;
        jump postupnp
        oifname "wan0" masquerade
    }
    chain preupnp {
    }
    chain postupnp {
    }
}
)";

// The table and chain names must match those in kRuleset. The allow line lets only home addresses
// map ports 1024-65535, and the deny line refuses everything else.
constexpr const char* kMiniupnpdConf = R"(ext_ifname=wan0
listening_ip=eth0
http_port=5000
enable_natpmp=yes
enable_upnp=yes
secure_mode=yes
system_uptime=yes
notify_interval=60
uuid=3f2504e0-4f89-41d3-9a0c-0305e82c3301
upnp_table_name=pellamy
upnp_nat_table_name=pellamy
upnp_forward_chain=forwardupnp
upnp_nat_chain=preupnp
upnp_nat_postrouting_chain=postupnp
allow 1024-65535 192.168.77.0/24 1024-65535
deny 0-65535 0.0.0.0/0 0-65535
)";

} // namespace

RouterNetwork::RouterNetwork() = default;

RouterNetwork::~RouterNetwork() {
    // miniupnpd is stopped while the router still exists, and the machines are released before the
    // bridges they use are removed.
    stopMiniupnpd();
    home_.reset();
    router_.reset();
    internet_.reset();
    if (bridged_)
        for (const char* bridge : {kHomeBridge, kInternetBridge})
            removeBridge(bridge);
}

std::string RouterNetwork::setUp() {
    if (::geteuid() != 0)
        return "the router network needs root: each machine is a set of namespaces, the router "
               "runs miniupnpd with nftables (run the tests as root, as CI does)";
    if (!folder_.isValid())
        return "no temporary folder for the router's settings";
    bridged_ = true; // whatever of them is made goes with the network
    for (const char* bridge : {kHomeBridge, kInternetBridge})
        if (std::string problem = makeBridge(bridge); !problem.empty())
            return problem;
    home_ = std::make_unique<Machine>("home", homeAddress(), folder_.path());
    router_ = std::make_unique<Machine>("router", "192.168.77.1", folder_.path());
    internet_ = std::make_unique<Machine>("internet", "11.22.33.7", folder_.path());
    if (std::string problem = home_->boot(kHomeBridge); !problem.empty())
        return problem;
    if (std::string problem = router_->boot(kHomeBridge); !problem.empty())
        return problem;
    if (std::string problem = internet_->boot(kInternetBridge); !problem.empty())
        return problem;
    if (std::string problem = router_->addLink(kInternetBridge, "wan0", publicAddress() + "/24");
        !problem.empty())
        return problem;
    // The home reaches everything through its router; the internet knows no way home.
    QString out;
    if (home_->run({"ip", "route", "add", "default", "via", "192.168.77.1"}, &out) != 0)
        return failed("cannot give the home its route", out);
    if (router_->run({"sysctl", "-q", "-w", "net.ipv4.ip_forward=1"}, &out) != 0)
        return failed("the router cannot forward", out);
    const QString rules = folder_.filePath("router.nft");
    QFile file(rules);
    if (!file.open(QIODevice::WriteOnly))
        return "cannot write " + rules.toStdString();
    file.write(kRuleset);
    file.close();
    if (router_->run({"nft", "-f", rules}, &out) != 0)
        return failed("the router's firewall did not load (is nftables installed?)", out);
    return {};
}

std::string RouterNetwork::startMiniupnpd() {
    const QString config = folder_.filePath("miniupnpd.conf");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return "cannot write " + config.toStdString();
    file.write(kMiniupnpdConf);
    file.close();
    // A daemon left running from an earlier call is ended first, so report_ holds only this run's
    // output.
    stopMiniupnpd();
    report_.clear();
    miniupnpd_.setProcessEnvironment(Machine::environment());
    miniupnpd_.setProcessChannelMode(QProcess::MergedChannels);
    // The -d option keeps miniupnpd in the foreground, so its output reaches this QProcess and
    // report_.
    router_->start(miniupnpd_, "miniupnpd",
                   {"-d", "-f", config, "-P", folder_.filePath("miniupnpd.pid")}, "/", true);
    // Ready once it says where it takes UPnP's commands.
    for (int waited = 0; waited < 15000; waited += 20) {
        // Polls in 20 ms steps for up to 15000 ms, reading whatever has been printed so far.
        miniupnpd_.waitForReadyRead(20);
        report_ += QString::fromLocal8Bit(miniupnpd_.readAll());
        if (report_.contains("HTTP listening on port")) {
            // Its SSDP and NAT-PMP sockets come up just after that line.
            for (int settle = 0; settle < 1000; settle += 20) {
                miniupnpd_.waitForReadyRead(20);
                report_ += QString::fromLocal8Bit(miniupnpd_.readAll());
            }
            // After the settling second the daemon must still be running; otherwise the report
            // explains the failure.
            return miniupnpd_.state() == QProcess::Running
                       ? std::string()
                       : failed("miniupnpd ended at once", report_);
        }
        // The process ended before the listening line appeared, so there is nothing more to wait
        // for.
        if (miniupnpd_.state() == QProcess::NotRunning)
            break;
    }
    return failed("miniupnpd did not start on the router (is miniupnpd installed?)", report_);
}

void RouterNetwork::stopMiniupnpd() {
    if (miniupnpd_.state() == QProcess::NotRunning)
        return;
    // nsenter waits for it in the router's process space: ending nsenter's child ends it.
    QFile children(QString("/proc/%1/task/%1/children").arg(miniupnpd_.processId()));
    // Parses the one child pid of nsenter; it is 0 when the file cannot be read or lists more than
    // one pid.
    const qint64 daemon = children.open(QIODevice::ReadOnly)
                              ? QString::fromLatin1(children.readAll()).trimmed().toLongLong()
                              : 0;
    if (daemon > 0)
        ::kill(static_cast<pid_t>(daemon), SIGTERM);
    // If SIGTERM did not end it within 5 s, or no child was found, nsenter itself is killed.
    if (!miniupnpd_.waitForFinished(5000)) {
        miniupnpd_.kill();
        miniupnpd_.waitForFinished(5000);
    }
    report_ += QString::fromLocal8Bit(miniupnpd_.readAll());
}

QString RouterNetwork::miniupnpdReport() {
    report_ += QString::fromLocal8Bit(miniupnpd_.readAll());
    return report_;
}

QString RouterNetwork::forwardings() {
    QString out;
    // The exit status is not checked; the result is whatever text run left in out.
    router_->run({"nft", "list", "chain", "inet", "pellamy", "preupnp"}, &out);
    return out;
}

InNetwork::InNetwork(const Machine& machine) {
    // Keeps the thread's current network namespace open so the destructor can return to it.
    own_ = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const int target =
        ::open(QString("/proc/%1/ns/net").arg(machine.pid()).toLocal8Bit().constData(),
               O_RDONLY | O_CLOEXEC);
    // setns with CLONE_NEWNET moves only this thread. On failure, problem_ keeps errno's text and
    // the thread stays where it was.
    if (own_ < 0 || target < 0 || ::setns(target, CLONE_NEWNET) != 0)
        problem_ = "cannot enter the network of " + machine.name().toStdString() + ": " +
                   std::strerror(errno);
    // The target descriptor is needed only for setns, while own_ stays open until destruction.
    if (target >= 0)
        ::close(target);
}

InNetwork::~InNetwork() {
    // Returns the thread to its own network; sockets made meanwhile stay in the machine's.
    if (own_ >= 0) {
        ::setns(own_, CLONE_NEWNET);
        ::close(own_);
    }
}

} // namespace pellamy::e2e
