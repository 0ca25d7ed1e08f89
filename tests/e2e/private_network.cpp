/*
 * Gives the test program a network namespace of its own and builds, on one bridge in it, machines
 * that are each a set of namespaces started by unshare running a small shell script. Machine::boot
 * starts that holder, takes the pid of its forked child from /proc, creates a veth pair whose eth0
 * end lands in that pid's network namespace, plugs the outer end into the bridge and waits for the
 * script to print "up". Everything later run in a machine goes through nsenter aimed at that pid.
 * TestNetwork::setUp makes the bridge first, then boots each machine and, when asked, starts its
 * bus before its Avahi daemon, whose settings enable D-Bus.
 */
#include "private_network.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pellamy::e2e {

namespace {

// Reads errno as it stands when called, so it must come straight after the failing system call,
// before anything else can change errno.
std::string systemError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// Opens without O_CREAT or O_TRUNC, so the file must already exist; true only when the whole text
// goes out in a single write, and a short write counts as failure.
bool writeFile(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return written;
}

// A new network namespace has its loopback interface down.
std::string raiseLoopback() {
    // The flag ioctls need a socket only as a handle; any IPv4 datagram socket will do.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return systemError("socket");
    ifreq request{};
    // Copies at most IFNAMSIZ-1 bytes; the value-initialised request keeps the last byte zero, so
    // the name stays terminated.
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    std::string outcome;
    // Flags are read first and only UP and RUNNING are added, so the interface's other flags are
    // written back unchanged.
    if (::ioctl(fd, SIOCGIFFLAGS, &request) != 0) {
        outcome = systemError("reading the flags of lo");
    } else {
        request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP | IFF_RUNNING);
        if (::ioctl(fd, SIOCSIFFLAGS, &request) != 0)
            outcome = systemError("raising lo");
    }
    ::close(fd);
    // Empty when lo is up; the socket is closed on every path before returning.
    return outcome;
}

} // namespace

std::string enterPrivateNetwork() {
    // Root (or a process allowed to administer the network) makes one directly.
    if (::unshare(CLONE_NEWNET) == 0)
        return raiseLoopback();
    // Anyone else may where the system allows user namespaces: inside one of its own the
    // process may make a network namespace. Its user and group stay what they were, so
    // the files the tests write are still the developer's.
    const uid_t uid = ::getuid();
    // The ids are taken before the unshare below, since inside a new user namespace they read as
    // the overflow id until the maps are written.
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
        return systemError("unshare");
    // An unprivileged process may write gid_map only after setgroups is denied; each map sends one
    // id to itself, for uid 1000 the line "1000 1000 1".
    if (!writeFile("/proc/self/setgroups", "deny") ||
        !writeFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
        !writeFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
        return systemError("mapping the user into the new namespace");
    // The new network namespace starts with lo down in this branch too.
    return raiseLoopback();
}

// Probes by binding and listening on every address, then closing, so the answer holds only for
// that instant; SO_REUSEADDR keeps connections in TIME_WAIT from counting as busy.
bool portFree(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    int reuse = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    // The && means listen is only tried after a successful bind.
    const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                      ::listen(fd, 1) == 0;
    ::close(fd);
    return free;
}

// The condition is checked before the deadline, so a condition already true returns at once even
// with a deadline of zero.
bool waitWithEvents(const std::function<bool()>& condition, int deadlineMs) {
    QDeadlineTimer deadline(deadlineMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // Runs pending Qt events for at most 1 ms, then sleeps 200 µs before checking again.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QThread::usleep(200);
    }
    return true;
}

} // namespace pellamy::e2e

namespace pellamy::e2e {

namespace {

// The bridge in the test program's network that every machine's outer link is plugged into;
// TestNetwork removes it on teardown.
constexpr const char* kBridge = "pbr0";

// The first process of a machine: its host name, a private /run, its loopback, then its
// eth0 once the test has plugged it in; then it only holds the namespaces open.
constexpr const char* kMachineScript = R"(set -e
hostname "$1"
mount -t tmpfs -o mode=0755 tmpfs /run
[ -L /var/run ] || mount -t tmpfs -o mode=0755 tmpfs /var/run
mkdir -p /run/dbus /run/avahi-daemon
ip link set lo up
n=0
until ip link show eth0 >/dev/null 2>&1; do
    n=$((n + 1))
    [ "$n" -lt 400 ] || { echo "eth0 never came"; exit 3; }
    sleep 0.025
done
ip addr add "$2/24" dev eth0
ip link set eth0 up multicast on
echo up
exec sleep infinity
)";

// A started process to its end: its exit code (and what it said), -1 when it did not start
// or did not end in time.
int runToEnd(QProcess& p, QString* output, int deadlineMs) {
    // Both waits use the same deadline, so a process can take up to twice deadlineMs before -1
    // comes back.
    if (!p.waitForStarted(deadlineMs))
        return -1;
    if (!p.waitForFinished(deadlineMs)) {
        // A process past its deadline is killed and given two seconds to be reaped before -1 is
        // returned.
        p.kill();
        p.waitForFinished(2000);
        return -1;
    }
    // Output is read only once the process has ended, so it holds everything the process wrote.
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    // A crash gives -1 as well, whatever exit code Qt reports for it.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Polls every 20 ms without running Qt's event loop; 5000 ms gives 250 checks, plus one final
// check after the deadline, so a condition that comes true at the very end still counts.
bool waitFor(const std::function<bool()>& condition, int deadlineMs) {
    for (int waited = 0; waited < deadlineMs; waited += 20) {
        if (condition())
            return true;
        ::usleep(20 * 1000);
    }
    return condition();
}

} // namespace

// Merged channels put standard error into the output; an empty command starts a program with an
// empty name, which fails to start and gives -1.
int runHere(const QStringList& command, QString* output, int deadlineMs) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(command.value(0), command.mid(1));
    return runToEnd(p, output, deadlineMs);
}

// With what "cannot plug x" and output "  RTNETLINK answers: ...\n" the text is "cannot plug x:
// RTNETLINK answers: ..."; output of only whitespace adds nothing.
std::string failed(const QString& what, const QString& output) {
    return (what + (output.trimmed().isEmpty() ? QString() : ": " + output.trimmed()))
        .toStdString();
}

std::string makeBridge(const QString& name, const QString& address) {
    QString out;
    // Clears a leftover bridge of the same name; its result is ignored, so a missing bridge is
    // fine.
    removeBridge(name);
    // With multicast snooping off the bridge forwards multicast to every port, whatever group
    // reports it has seen.
    if (runHere({"ip", "link", "add", name, "type", "bridge", "mcast_snooping", "0"}, &out) != 0)
        return failed("cannot make the bridge " + name + " (is iproute2 installed?)", out);
    // The address is added only when one is given, but the link is raised either way.
    if ((!address.isEmpty() && runHere({"ip", "addr", "add", address, "dev", name}, &out) != 0) ||
        runHere({"ip", "link", "set", name, "up"}, &out) != 0)
        return failed("cannot raise the bridge " + name, out);
    return {};
}

void removeBridge(const QString& name) {
    runHere({"ip", "link", "del", name});
}

Machine::Machine(QString name, QString address, QString configFolder)
    : name_(std::move(name)), address_(std::move(address)), configFolder_(std::move(configFolder)) {
    // One merged stream lets boot read both the script's "up" and its error messages from holder_.
    holder_.setProcessChannelMode(QProcess::MergedChannels);
}

Machine::~Machine() {
    // Unplugged first (both ends of the link go); then its first process takes every other
    // process of the machine with it (and nsenter ends with the daemon it waits for).
    for (const QString& link : moreLinks_)
        runHere({"ip", "link", "del", link});
    if (!veth_.isEmpty())
        runHere({"ip", "link", "del", veth_});
    // Killing the holder ends the machine's first process, which takes the rest of its process
    // space with it.
    for (QProcess* p : {&holder_, &avahi_}) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(5000);
        }
    }
}

std::string Machine::boot(const QString& bridge) {
    // The machine keeps the system's /proc: programs that are not in its process space
    // (those the tests signal directly) find themselves there too.
    holder_.start("unshare",
                  {"--net", "--mount", "--uts", "--pid", "--fork", "--kill-child", "--propagation",
                   "private", "sh", "-c", kMachineScript, "machine", name_, address_});
    if (!holder_.waitForStarted(10000))
        return "unshare did not start: " + holder_.errorString().toStdString();
    // The namespaces' first process is unshare's child.
    const QString children = QString("/proc/%1/task/%1/children").arg(holder_.processId());
    QString child;
    // Polls the children list of unshare's main thread until it names the forked child, or gives
    // up once unshare has ended.
    waitFor(
        [&] {
            QFile f(children);
            if (f.open(QIODevice::ReadOnly))
                child = QString::fromLatin1(f.readAll()).trimmed();
            return !child.isEmpty() || holder_.state() == QProcess::NotRunning;
        },
        5000);
    if (child.isEmpty())
        return failed("the machine " + name_ + " did not start", holder_.readAll());
    // The first pid listed is taken; with --fork that is the process running the script.
    pid_ = child.section(' ', 0, 0).toLongLong();
    QString out;
    // A name of its own: a link of an earlier machine of the same name may linger while the
    // kernel takes its namespace down.
    static int booted = 0;
    // Interface names are limited to 15 characters, hence left(15); the counter is static and
    // shared by every Machine, so the third boot of "dunmore" is "v3-dunmore".
    veth_ = QString("v%1-%2").arg(++booted).arg(name_).left(15);
    const QString& veth = veth_;
    // The peer named eth0 is created directly inside the machine's network namespace, which is
    // what the script's loop waits for.
    if (runHere({"ip", "link", "add", veth, "type", "veth", "peer", "name", "eth0", "netns",
                 QString::number(pid_)},
                &out) != 0)
        return failed("cannot give " + name_ + " its network link", out);
    if (runHere({"ip", "link", "set", veth, "master", bridge, "up"}, &out) != 0)
        return failed("cannot plug " + name_ + " into the bridge", out);
    QByteArray said;
    // Reads the holder's output in 20 ms slices until the script prints "up" or the holder ends.
    waitFor(
        [&] {
            holder_.waitForReadyRead(20);
            said += holder_.readAll();
            return said.contains("up\n") || holder_.state() == QProcess::NotRunning;
        },
        10000);
    if (!said.contains("up\n"))
        return failed("the machine " + name_ + " did not come up", QString::fromLocal8Bit(said));
    return {};
}

std::string Machine::addLink(const QString& bridge, const QString& name, const QString& address) {
    static int added = 0;
    // Uses a "w" prefix and a counter of its own, so these names never clash with the "v" links of
    // boot.
    const QString outside = QString("w%1-%2").arg(++added).arg(name_).left(15);
    QString out;
    if (runHere({"ip", "link", "add", outside, "type", "veth", "peer", "name", name, "netns",
                 QString::number(pid_)},
                &out) != 0)
        return failed("cannot give " + name_ + " its link " + name, out);
    // Recorded straight after creation, so the destructor removes the link even when a later step
    // fails.
    moreLinks_ << outside;
    if (runHere({"ip", "link", "set", outside, "master", bridge, "up"}, &out) != 0)
        return failed("cannot plug " + name + " of " + name_ + " into " + bridge, out);
    // The inner end already lives in the machine's namespace, so its address and state are set
    // through run rather than runHere.
    if (run({"ip", "addr", "add", address, "dev", name}, &out) != 0 ||
        run({"ip", "link", "set", name, "up"}, &out) != 0)
        return failed("cannot raise " + name + " of " + name_, out);
    return {};
}

QProcessEnvironment Machine::environment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DBUS_SYSTEM_BUS_ADDRESS");
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    return env;
}

QStringList Machine::inside(const QString& program, const QStringList& arguments,
                            const QString& folder, bool ownProcesses) const {
    // Target pid with its network, mount and host-name namespaces; inside("ls", {"-l"}, "/tmp",
    // true) gives -t PID -n -m -u -p --wd=/tmp -- ls -l.
    QStringList command{"-t", QString::number(pid_), "-n", "-m", "-u"};
    if (ownProcesses)
        command << "-p";
    return command + QStringList{"--wd=" + folder, "--", program} + arguments;
}

void Machine::start(QProcess& process, const QString& program, const QStringList& arguments,
                    const QString& folder, bool ownProcesses) const {
    // The process's environment is left as the caller set it.
    process.start("nsenter", inside(program, arguments, folder, ownProcesses));
}

int Machine::run(const QStringList& command, QString* output, int deadlineMs) const {
    QProcess p;
    p.setProcessEnvironment(environment());
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Always in the machine's process space and at its root, so anything the command leaves
    // running ends with the machine.
    p.start("nsenter", inside(command.value(0), command.mid(1), "/", true));
    return runToEnd(p, output, deadlineMs);
}

std::string Machine::startBus() {
    QString out;
    if (run({"dbus-daemon", "--system", "--fork", "--nopidfile"}, &out) != 0)
        return failed("the system bus of " + name_ + " did not start (is dbus installed?)", out);
    // The machine's private /run is seen from here through its first process's root under /proc.
    const QString socket = QString("/proc/%1/root/run/dbus/system_bus_socket").arg(pid_);
    if (!waitFor([&] { return QFileInfo::exists(socket); }, 10000))
        return "the system bus of " + name_.toStdString() + " has no socket";
    return {};
}

std::string Machine::startAvahi() {
    // The settings file goes in the shared temporary folder, which the machine sees because only
    // /run is private to it.
    const QString config = QDir(configFolder_).filePath("avahi-" + name_ + ".conf");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return "cannot write " + config.toStdString();
    file.write(QString("[server]\nhost-name=%1\nuse-ipv4=yes\nuse-ipv6=no\n"
                       "allow-interfaces=eth0\nenable-dbus=yes\n"
                       "[wide-area]\nenable-wide-area=no\n"
                       "[publish]\npublish-hinfo=no\npublish-workstation=no\n")
                   .arg(name_)
                   .toUtf8());
    file.close();
    // Any pid file of an earlier daemon is removed first; the result is not checked.
    run({"rm", "-f", "/run/avahi-daemon/pid"});
    // A daemon already running is killed first, so calling this again restarts it.
    if (avahi_.state() != QProcess::NotRunning) {
        avahi_.kill();
        avahi_.waitForFinished(5000);
    }
    // In the foreground it reports to its standard error, the end of its start-up included:
    // once the machine's host name is established on the network.
    avahi_.setProcessEnvironment(environment());
    avahi_.setProcessChannelMode(QProcess::MergedChannels);
    avahi_.start("nsenter", inside("avahi-daemon",
                                   {"--no-drop-root", "--no-chroot", "--no-rlimits", "-f", config},
                                   "/", true));
    QByteArray said;
    waitFor(
        [&] {
            avahi_.waitForReadyRead(20);
            said += avahi_.readAll();
            return said.contains("Server startup complete") ||
                   avahi_.state() == QProcess::NotRunning;
        },
        15000);
    if (!said.contains("Server startup complete"))
        return failed("the Avahi daemon of " + name_ +
                          " did not start (is avahi-daemon installed?)",
                      QString::fromLocal8Bit(said));
    return {};
}

std::string Machine::killAvahi() {
    // The daemon is nsenter's child, which reaps it.
    QFile children(QString("/proc/%1/task/%1/children").arg(avahi_.processId()));
    // If the list holds more than one pid, or none, the conversion fails and gives 0, which is
    // reported as failure below.
    const qint64 daemon = children.open(QIODevice::ReadOnly)
                              ? QString::fromLatin1(children.readAll()).trimmed().toLongLong()
                              : 0;
    if (daemon <= 0 || ::kill(static_cast<pid_t>(daemon), SIGKILL) != 0)
        return "cannot kill the Avahi daemon of " + name_.toStdString();
    // nsenter ends once the killed daemon has been reaped, which is what this waits for.
    if (!avahi_.waitForFinished(10000))
        return "the Avahi daemon of " + name_.toStdString() + " did not end";
    return {};
}

TestNetwork::TestNetwork() = default;

TestNetwork::~TestNetwork() {
    // Machines go first, so their links are deleted while the bridge still exists; members would
    // otherwise be destroyed only after this body.
    machines_.clear();
    if (bridged_)
        removeBridge(kBridge);
}

std::string TestNetwork::setUp(int count, bool daemons) {
    // Checks the effective user id, so a setuid-root run passes too.
    if (::geteuid() != 0)
        return "the test network needs root: each machine is a set of namespaces with its own "
               "system bus and Avahi daemon (run the tests as root, as CI does)";
    if (!folder_.isValid())
        return "no temporary folder for the daemons' settings";
    // Set before the bridge is made, so a partly made bridge is still removed by the destructor.
    bridged_ = true; // whatever of it is made goes with the network
    if (std::string problem = makeBridge(kBridge, ownAddress() + "/24"); !problem.empty())
        return problem;
    const char* names[] = {"alba", "brent", "corra", "dunmore"};
    for (int i = 0; i < count && i < 4; ++i) {
        auto machine =
            std::make_unique<Machine>(names[i], QString("10.77.0.%1").arg(i + 1), folder_.path());
        // On failure the unbooted machine's unique_ptr is destroyed on return, running its
        // destructor; machines already booted stay until the TestNetwork ends.
        if (std::string problem = machine->boot(kBridge); !problem.empty())
            return problem;
        if (daemons) {
            if (std::string problem = machine->startBus(); !problem.empty())
                return problem;
            if (std::string problem = machine->startAvahi(); !problem.empty())
                return problem;
        }
        machines_.push_back(std::move(machine));
    }
    return {};
}

} // namespace pellamy::e2e
