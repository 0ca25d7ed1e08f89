#pragma once
// A network of the test program's own, so the real program can host on 7772 and reach
// the lobby on 9001 however busy those ports are on the machine: a game the developer is
// playing, or another test run, holds them in another network and is never touched.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pellamy::e2e {

// Moves this process, and every process it starts afterwards, into a new network
// namespace with only its loopback interface up. Must run before the first thread
// starts. Returns an empty text when done, else why not (the tests then share the
// machine's network and its ports).
std::string enterPrivateNetwork();

// Whether `port` on every address can be listened on now.
bool portFree(int port);

// Runs the event loop until `condition` holds or `deadlineMs` has passed, looking every
// 200 microseconds (the benchmarks time what it waits for); whether it holds. For the
// programs without the tests' support library: the benchmarks and the screenshot tool.
bool waitWithEvents(const std::function<bool()>& condition, int deadlineMs);

} // namespace pellamy::e2e

// Several machines on one network segment, for the tests of tables that find each other.
// Each machine is a set of namespaces of its own: a network (its eth0, 10.77.0.N/24, on a
// bridge in the test program's network, which reaches them as 10.77.0.254), a mount
// namespace with a private /run, its own host name and process space. In it run, when
// asked, its own D-Bus system bus and Avahi daemon; the programs under test run in its
// network and files (so they see its daemons) through nsenter. Everything in a machine
// ends with it. Needs root (CI runs as root); without it, setUp() says why.

namespace pellamy::e2e {

// Runs a command here (in the test program's network) to its end; its exit code, -1 when
// it did not run or did not end within `deadlineMs`.
int runHere(const QStringList& command, QString* output = nullptr, int deadlineMs = 15000);
// A reason why not: `what`, then what the command said, if anything.
std::string failed(const QString& what, const QString& output);
// A bridge here named `name`, up, with `address` (with its prefix length) when given; one
// of that name left by an earlier run goes first. Empty when done, else why not.
std::string makeBridge(const QString& name, const QString& address = {});
void removeBridge(const QString& name);

class Machine {
public:
    Machine(QString name, QString address, QString configFolder);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // Creates the namespaces and plugs eth0 into `bridge`; empty when done, else why not.
    std::string boot(const QString& bridge);

    const QString& name() const { return name_; }
    const QString& address() const { return address_; }
    // The machine's first process as the test program sees it (its namespaces are under
    // /proc/PID/ns).
    qint64 pid() const { return pid_; }
    // A further network link: `name` in the machine, with `address` (with its prefix
    // length, "203.0.113.1/24"), plugged into `bridge`; empty when done, else why not.
    std::string addLink(const QString& bridge, const QString& name, const QString& address);

    // Starts the machine's system bus, then its Avahi daemon (and waits until the daemon
    // has established the machine's host name on the network); empty when done, else why
    // not.
    std::string startBus();
    std::string startAvahi();
    // Ends the Avahi daemon as a crash would (SIGKILL: no goodbye on the network).
    std::string killAvahi();

    // The arguments of nsenter that run `program` in the machine (its network, files and
    // name), in `folder` (a path as the machine sees it: its files are the test's but for
    // /run). With `ownProcesses` the program runs in the machine's process space too, so
    // whatever it starts ends with the machine (nsenter then stays as its parent).
    QStringList inside(const QString& program, const QStringList& arguments = {},
                       const QString& folder = "/", bool ownProcesses = false) const;
    // Starts `program` in the machine as `process` (whose environment is used as set).
    void start(QProcess& process, const QString& program, const QStringList& arguments,
               const QString& folder = "/", bool ownProcesses = false) const;
    // An environment for programs in the machine: the test's, without what would lead
    // them to the test program's own (missing) bus.
    static QProcessEnvironment environment();
    // Runs a command in the machine to its end (in its process space: what it leaves
    // running ends with the machine); its exit code, -1 when it did not run.
    int run(const QStringList& command, QString* output = nullptr, int deadlineMs = 15000) const;

private:
    QString name_;
    QString address_;
    QString configFolder_;
    QProcess holder_; // the first process of the namespaces; the machine lives while it does
    QProcess avahi_;  // nsenter, parent of the Avahi daemon while it runs
    qint64 pid_ = 0;  // as the test program sees it
    QString veth_;    // its end of the link on the bridge
    QStringList moreLinks_;
};

class TestNetwork {
public:
    TestNetwork();
    ~TestNetwork();

    // Boots `count` machines (10.77.0.1, .2, ...) on one bridge, each with its bus and
    // daemon when `daemons`; empty when done, else why not.
    std::string setUp(int count, bool daemons = true);
    Machine& machine(int index) { return *machines_.at(static_cast<std::size_t>(index)); }
    // The address the test program has on the bridge.
    static QString ownAddress() { return "10.77.0.254"; }

private:
    QTemporaryDir folder_;
    std::vector<std::unique_ptr<Machine>> machines_;
    bool bridged_ = false;
};

} // namespace pellamy::e2e
