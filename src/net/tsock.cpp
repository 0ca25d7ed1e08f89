#include "net/tsock.h"

#include "net/payload_reader.h"
#include "net/tsock_address.h"
#include "platform/error_report.h"

#include <QSocketNotifier>
#include <QTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace pellamy::net {

namespace {

constexpr std::size_t kReadChunk = 32768;

// Keepalive timers: a peer that vanished without a word is noticed within about a minute.
constexpr int kKeepIdleSeconds = 30;
constexpr int kKeepIntervalSeconds = 10;
constexpr int kKeepProbes = 3;
constexpr unsigned kUserTimeoutMs = 60000;

struct HostCacheEntry {
    std::string name;
    HostAddresses addresses;
};

// Filled and read on the GUI thread only.
std::vector<HostCacheEntry>& hostCache() {
    static std::vector<HostCacheEntry> cache;
    return cache;
}

HostAddresses platformLookup(const std::string& name) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    HostAddresses addresses;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0)
        return addresses;
    for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
        HostAddress address;
        address.family = a->ai_family;
        if (a->ai_family == AF_INET) {
            const auto* in = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
            std::memcpy(address.bytes.data(), &in->sin_addr, 4);
        } else if (a->ai_family == AF_INET6) {
            const auto* in6 = reinterpret_cast<const sockaddr_in6*>(a->ai_addr);
            std::memcpy(address.bytes.data(), &in6->sin6_addr, 16);
        } else {
            continue;
        }
        if (std::find(addresses.begin(), addresses.end(), address) == addresses.end())
            addresses.push_back(address);
    }
    freeaddrinfo(found);
    return addresses;
}

TSock::NameLookup& nameLookup() {
    static TSock::NameLookup lookup = platformLookup;
    return lookup;
}

std::chrono::milliseconds& lookupTimeout() {
    static std::chrono::milliseconds timeout = TSock::kLookupTimeout;
    return timeout;
}

std::chrono::milliseconds& nextAddressDelay() {
    static std::chrono::milliseconds delay = TSock::kNextAddressDelay;
    return delay;
}

// The system's form of `address` with `port`; its length.
socklen_t socketAddress(const HostAddress& address, std::uint16_t port, sockaddr_storage& out) {
    out = {};
    if (address.family == AF_INET6) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&out);
        in6->sin6_family = AF_INET6;
        std::memcpy(&in6->sin6_addr, address.bytes.data(), 16);
        in6->sin6_port = htons(port);
        return sizeof *in6;
    }
    auto* in = reinterpret_cast<sockaddr_in*>(&out);
    in->sin_family = AF_INET;
    std::memcpy(&in->sin_addr, address.bytes.data(), 4);
    in->sin_port = htons(port);
    return sizeof *in;
}

// An address as text: an IPv4 one (also one that reached an IPv6 socket, ::ffff:a.b.c.d)
// as its four numbers, an IPv6 one in its short form.
std::string addressText(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&address);
        if (IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr))
            inet_ntop(AF_INET, in6->sin6_addr.s6_addr + 12, text, sizeof text);
        else
            inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
    } else if (address.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&address)->sin_addr, text,
                  sizeof text);
    }
    return text;
}

bool isTransient(int error) {
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR || error == ENOTCONN ||
           error == ENOBUFS;
}

} // namespace

HostAddress HostAddress::fromIpv4(std::uint32_t hostOrder) {
    HostAddress address;
    address.family = AF_INET;
    const std::uint32_t network = htonl(hostOrder);
    std::memcpy(address.bytes.data(), &network, 4);
    return address;
}

std::optional<std::uint32_t> HostAddress::ipv4() const {
    if (family != AF_INET)
        return std::nullopt;
    std::uint32_t network = 0;
    std::memcpy(&network, bytes.data(), 4);
    return ntohl(network);
}

struct TSock::Lookup {
    std::mutex mutex;
    TSock* owner; // null once the socket has given the lookup up
};

TSock::TSock(QObject* parent) : QObject(parent), MaxSendBacklog(limits::kSendBacklogBytes) {}

TSock::~TSock() {
    // Destruction ends the connection without reports: the owner is going away.
    abandonLookup();
    dropAttempts();
    watch(false, false);
    if (fd_ >= 0)
        ::close(fd_);
}

std::string TSock::errorName(int error) {
    const char* name = strerrorname_np(error);
    return name ? name : "UNKNOWN ERROR";
}

void TSock::setNameLookup(NameLookup lookup) {
    nameLookup() = lookup ? std::move(lookup) : NameLookup(platformLookup);
}

void TSock::clearHostCache() {
    hostCache().clear();
}

void TSock::setLookupTimeout(std::chrono::milliseconds timeout) {
    lookupTimeout() = timeout;
}

void TSock::setNextAddressDelay(std::chrono::milliseconds delay) {
    nextAddressDelay() = delay;
}

std::uint16_t TSock::resolvePort(const std::string& port) {
    if (!port.empty() && port[0] >= '0' && port[0] <= '9') {
        int value = toNumber(port);
        if (value < 0 || value > 65535)
            throw ESockException("Port Lookup - Could Not Find Service Entry");
        return static_cast<std::uint16_t>(value);
    }
    servent* service = port.empty() ? nullptr : getservbyname(port.c_str(), "tcp");
    if (service == nullptr)
        throw ESockException("Port Lookup - Could Not Find Service Entry");
    return ntohs(static_cast<std::uint16_t>(service->s_port));
}

void TSock::report(SocketInfo kind, const std::string& msg) {
    if (!OnInfo)
        return;
    try {
        OnInfo(this, kind, msg);
    } catch (...) {
        throw ESockException("Error here");
    }
}

void TSock::reportError(int error) {
    report(SocketInfo::Error, "Error #" + std::to_string(error) + " (" + errorName(error) + ")");
}

void TSock::configureConnected(int fd) {
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &kKeepIdleSeconds, sizeof kKeepIdleSeconds);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &kKeepIntervalSeconds, sizeof kKeepIntervalSeconds);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &kKeepProbes, sizeof kKeepProbes);
    // Unacknowledged data counts too: keepalive alone waits out the retransmissions.
    setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &kUserTimeoutMs, sizeof kUserTimeoutMs);
    // Every message is handed over whole; let it leave at once.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

void TSock::watch(bool read, bool write) {
    auto drop = [](QSocketNotifier*& notifier) {
        if (notifier) {
            notifier->setEnabled(false);
            notifier->deleteLater();
            notifier = nullptr;
        }
    };
    if (!read)
        drop(readNotifier_);
    if (!write)
        drop(writeNotifier_);
    if (read && !readNotifier_) {
        readNotifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
        connect(readNotifier_, &QSocketNotifier::activated, this,
                [this] { dispatchGuarded(&TSock::onReadable); });
    }
    if (write && !writeNotifier_) {
        writeNotifier_ = new QSocketNotifier(fd_, QSocketNotifier::Write, this);
        connect(writeNotifier_, &QSocketNotifier::activated, this,
                [this] { dispatchGuarded(&TSock::onWritable); });
    }
}

// Linux reports writability level-triggered, so the write notifier is on only while it
// has a purpose: a connect to complete or bytes waiting to leave.
void TSock::updateWriteNotifier() {
    if (fd_ < 0 || listening_ || !readNotifier_)
        return;
    bool wanted = connecting_ || (connected_ && !broken_ && pendingSend() > 0);
    watch(true, wanted);
}

void TSock::dispatchGuarded(void (TSock::*step)()) {
    platform::guarded([this, step] { (this->*step)(); });
}

void TSock::setListen(bool on) {
    if (!on) {
        Close();
        report(SocketInfo::Listen, "Listening Stopped");
        return;
    }
    if (listening_) {
        report(SocketInfo::Listen, "Listening Already Running");
        return;
    }
    if (fd_ >= 0)
        throw ESockException("Listen - Socket Already In Use");
    report(SocketInfo::Lookup, "Lookup Of Port " + PortName);
    std::uint16_t port = resolvePort(PortName);
    // One IPv6 socket takes IPv4 connections too; a system without IPv6 gets an IPv4 one.
    int fd = -1;
    int error = 0;
    for (int family : {AF_INET6, AF_INET}) {
        fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            error = errno;
            continue;
        }
        int on = 1;
        // A restarted host may take its port again while old connections linger in
        // TIME_WAIT; a port held by a live listener still fails to bind.
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_storage address{};
        socklen_t length = 0;
        if (family == AF_INET6) {
            int off = 0;
            setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
            length = socketAddress(HostAddress{AF_INET6, {}}, port, address);
        } else {
            length = socketAddress(HostAddress::fromIpv4(INADDR_ANY), port, address);
        }
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0)
            break;
        error = errno;
        ::close(fd);
        fd = -1;
        // A taken port is taken for both families; only a missing IPv6 tries IPv4.
        if (error != EAFNOSUPPORT && error != EADDRNOTAVAIL)
            break;
    }
    if (fd < 0)
        throw ESockException("Listen - Error Binding Socket", error);
    if (::listen(fd, 5) != 0) {
        const int error = errno;
        ::close(fd);
        throw ESockException("Listen - Error Starting Listen", error);
    }
    fd_ = fd;
    listening_ = true;
    watch(true, false);
    report(SocketInfo::Listen, "Listening Started");
}

std::uint16_t TSock::localPort() const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (fd_ < 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
    return ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
}

std::string TSock::peerAddress() const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (fd_ < 0 || getpeername(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return {};
    return addressText(address);
}

bool TSock::Accept(TSock*& newSock) {
    if (!listening_)
        throw ESockException("Accept - Socket Not In Listening Mode");
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    int fd =
        ::accept4(fd_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
        report(SocketInfo::Accept, "Could Not Accept Connection");
        return false;
    }
    configureConnected(fd);
    auto* sock = new TSock(this);
    sock->fd_ = fd;
    sock->connected_ = true;
    sock->Blocking = Blocking;
    sock->BlockingTimeout = BlockingTimeout;
    sock->OnRead = OnRead;
    sock->OnWrite = OnWrite;
    sock->OnDisconnect = OnDisconnect;
    sock->OnInfo = OnInfo;
    sock->PortName = PortName;
    sock->HostName = addressText(peer);
    sock->watch(true, false);
    newSock = sock;
    report(SocketInfo::Accept, "Created New TSock Structure");
    return true;
}

bool TSock::Open() {
    if (fd_ >= 0 || racing())
        return connected_;
    if (lookup_)
        return false; // the lookup's end connects, or reports why not
    // Names are resolved before a handle exists, so a failed lookup leaves the socket
    // closed and a later Open can try again.
    report(SocketInfo::Lookup, "Lookup Of Port " + PortName);
    const std::uint16_t port = resolvePort(PortName);
    report(SocketInfo::Lookup, "Lookup Of Host " + HostName);
    if (std::optional<std::uint32_t> dotted = dottedQuad(HostName)) {
        connectTo({HostAddress::fromIpv4(*dotted)}, port);
        return false;
    }
    if (std::optional<std::array<std::uint8_t, 16>> v6 = ipv6Address(HostName)) {
        HostAddress address{AF_INET6, {}};
        std::copy(v6->begin(), v6->end(), address.bytes.begin());
        connectTo({address}, port);
        return false;
    }
    if (!isHostName(HostName))
        throw ESockException(kHostNotFound);
    for (const HostCacheEntry& entry : hostCache())
        if (strcasecmp(entry.name.c_str(), HostName.c_str()) == 0) {
            connectTo(entry.addresses, port);
            return false;
        }
    startLookup(port);
    return false;
}

void TSock::startLookup(std::uint16_t port) {
    auto job = std::make_shared<Lookup>();
    job->owner = this;
    lookup_ = job;
    lookupPort_ = port;
    const unsigned attempt = ++lookupAttempt_;
    if (!lookupTimer_) {
        lookupTimer_ = new QTimer(this);
        lookupTimer_->setSingleShot(true);
        connect(lookupTimer_, &QTimer::timeout, this, &TSock::lookupTimedOut);
    }
    lookupTimer_->start(lookupTimeout());
    try {
        // The thread holds its own copy of the lookup, so a test replacing it meanwhile
        // changes nothing for a lookup under way.
        std::thread([job, lookup = nameLookup(), name = HostName, attempt] {
            HostAddresses found;
            try {
                found = lookup(name);
            } catch (...) {
                found.clear();
            }
            const std::lock_guard<std::mutex> hold(job->mutex);
            // The socket cannot go while the lock is held: it abandons the lookup first.
            if (TSock* owner = job->owner)
                QMetaObject::invokeMethod(
                    owner,
                    [owner, attempt, name, found] { owner->lookupDone(attempt, name, found); },
                    Qt::QueuedConnection);
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the lookup fails as one that found nothing.
        QMetaObject::invokeMethod(
            this, [this, attempt] { lookupDone(attempt, {}, {}); }, Qt::QueuedConnection);
    }
}

void TSock::abandonLookup() {
    if (lookupTimer_)
        lookupTimer_->stop();
    if (!lookup_)
        return;
    {
        const std::lock_guard<std::mutex> hold(lookup_->mutex);
        lookup_->owner = nullptr;
    }
    lookup_.reset();
    ++lookupAttempt_;
}

void TSock::lookupDone(unsigned attempt, const std::string& name, const HostAddresses& addresses) {
    if (attempt != lookupAttempt_ || !lookup_)
        return;
    abandonLookup();
    platform::guarded([&] {
        if (addresses.empty()) {
            report(SocketInfo::Error, kHostNotFound);
            return;
        }
        std::vector<HostCacheEntry>& cache = hostCache();
        if (std::none_of(cache.begin(), cache.end(), [&](const HostCacheEntry& entry) {
                return strcasecmp(entry.name.c_str(), name.c_str()) == 0;
            }))
            cache.push_back({name, addresses});
        connectTo(addresses, lookupPort_);
    });
}

void TSock::lookupTimedOut() {
    if (!lookup_)
        return;
    abandonLookup();
    platform::guarded([this] { report(SocketInfo::Error, kHostLookupTimedOut); });
}

void TSock::connectTo(const HostAddresses& addresses, std::uint16_t port) {
    if (addresses.size() > 1) {
        ++generation_;
        broken_ = false;
        untried_ = addresses;
        racePort_ = port;
        lastAttemptError_ = 0;
        startNextAttempt();
        return;
    }
    const HostAddress& host = addresses.front();
    int fd = ::socket(host.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        reportError(errno);
        return;
    }
    configureConnected(fd);
    sockaddr_storage address{};
    const socklen_t length = socketAddress(host, port, address);
    fd_ = fd;
    ++generation_;
    broken_ = false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 && errno != EINPROGRESS &&
        errno != EINTR) {
        // Refused before it began: the same outcome as a connect the network refuses
        // later, reported from its own event once Open has returned.
        const int error = errno;
        later([this, error] { reportError(error); });
        return;
    }
    connecting_ = true;
    watch(true, true);
}

void TSock::startNextAttempt() {
    if (!nextAttemptTimer_) {
        nextAttemptTimer_ = new QTimer(this);
        nextAttemptTimer_->setSingleShot(true);
        connect(nextAttemptTimer_, &QTimer::timeout, this,
                [this] { platform::guarded([this] { startNextAttempt(); }); });
    }
    nextAttemptTimer_->stop();
    while (!untried_.empty()) {
        const HostAddress host = untried_.front();
        untried_.erase(untried_.begin());
        const int fd = ::socket(host.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            lastAttemptError_ = errno;
            continue;
        }
        configureConnected(fd);
        sockaddr_storage address{};
        const socklen_t length = socketAddress(host, racePort_, address);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 &&
            errno != EINPROGRESS && errno != EINTR) {
            // No route to this one: the next is tried at once.
            lastAttemptError_ = errno;
            if (untried_.empty() && attempts_.empty()) {
                // The last address failed as well: the socket keeps its handle and says
                // why, once the caller has returned, as a single refused connect does.
                fd_ = fd;
                const int error = lastAttemptError_;
                later([this, error] { reportError(error); });
                return;
            }
            ::close(fd);
            continue;
        }
        auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Write, this);
        connect(notifier, &QSocketNotifier::activated, this,
                [this, fd] { platform::guarded([this, fd] { attemptAnswered(fd); }); });
        attempts_.push_back({fd, notifier});
        if (!untried_.empty())
            nextAttemptTimer_->start(nextAddressDelay());
        return;
    }
    if (attempts_.empty() && fd_ < 0 && lastAttemptError_ != 0) {
        // Not even a socket to be had for any of the addresses.
        const int error = lastAttemptError_;
        QTimer::singleShot(0, this,
                           [this, error] { platform::guarded([&] { reportError(error); }); });
    }
}

void TSock::attemptAnswered(int fd) {
    const auto it = std::find_if(attempts_.begin(), attempts_.end(),
                                 [fd](const Attempt& a) { return a.fd == fd; });
    if (it == attempts_.end())
        return;
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        error = errno;
    if (error == 0) {
        winAttempt(fd);
        return;
    }
    it->notifier->setEnabled(false);
    it->notifier->deleteLater();
    attempts_.erase(it);
    lastAttemptError_ = error;
    if (!untried_.empty()) {
        ::close(fd);
        startNextAttempt();
        return;
    }
    if (!attempts_.empty()) {
        ::close(fd); // the others may still answer
        return;
    }
    // Every address has failed: one report, of the last failure, and the handle stays.
    fd_ = fd;
    reportError(error);
}

void TSock::winAttempt(int fd) {
    dropAttempts(fd);
    untried_.clear();
    if (nextAttemptTimer_)
        nextAttemptTimer_->stop();
    fd_ = fd;
    connecting_ = true;
    watch(true, false);
    completeConnect();
}

void TSock::dropAttempts(int keep) {
    for (const Attempt& attempt : attempts_) {
        attempt.notifier->setEnabled(false);
        attempt.notifier->deleteLater();
        if (attempt.fd != keep)
            ::close(attempt.fd);
    }
    attempts_.clear();
}

void TSock::Send(const std::string& bytes) {
    if (fd_ < 0 && !racing())
        throw ESockException("Send - Socket Not Connected");
    if (listening_)
        throw ESockException("Send - Cannot Send On A Listener Socket");
    if (broken_)
        return; // the connection is on its way out; nothing more is kept for it
    if (pendingSend() + bytes.size() > MaxSendBacklog) {
        // The peer has stopped reading: give the connection up rather than hold more.
        broken_ = true;
        sendBuffer_.clear();
        sendBuffer_.shrink_to_fit();
        sendOffset_ = 0;
        updateWriteNotifier();
        later([this] { failEstablished(ENOBUFS); });
        return;
    }
    sendBuffer_ += bytes;
    trySend();
}

void TSock::later(std::function<void()> step) {
    // Dropped when the handle it was meant for has been closed (and perhaps replaced).
    const unsigned attempt = generation_;
    QTimer::singleShot(0, this, [this, attempt, step = std::move(step)] {
        if (generation_ == attempt && fd_ >= 0)
            platform::guarded(step);
    });
}

void TSock::trySend() {
    if (pendingSend() == 0)
        return;
    report(SocketInfo::Send, "Non-Blocking Outgoing Data");
    if (fd_ < 0)
        return;
    ssize_t sent =
        ::send(fd_, sendBuffer_.data() + sendOffset_, pendingSend(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
        sendOffset_ += static_cast<std::size_t>(sent);
        if (sendOffset_ == sendBuffer_.size()) {
            sendBuffer_.clear();
            sendOffset_ = 0;
        } else if (sendOffset_ >= kReadChunk && sendOffset_ * 2 >= sendBuffer_.size()) {
            // Moving the rest only once half the buffer has left keeps the cost linear.
            sendBuffer_.erase(0, sendOffset_);
            sendOffset_ = 0;
        }
    } else if (sent < 0 && !isTransient(errno) && connected_) {
        // The connection is broken. The read side sees the same failure and closes the
        // socket from its own event; closing here, in the middle of whatever handler is
        // sending, would pull the connection from under it.
        broken_ = true;
    }
    updateWriteNotifier();
}

std::string TSock::Receive() {
    if (listening_)
        throw ESockException("Receive - Cannot Receive On A Listener Socket");
    if (fd_ < 0 && receiveBuffer_.empty())
        throw ESockException("Receive - Socket Not Connected");
    return std::exchange(receiveBuffer_, {});
}

bool TSock::Close() {
    abandonLookup();
    dropAttempts();
    untried_.clear();
    if (nextAttemptTimer_)
        nextAttemptTimer_->stop();
    bool wasListening = listening_;
    watch(false, false);
    bool closed = fd_ >= 0 && ::close(fd_) == 0;
    fd_ = -1;
    connected_ = false;
    connecting_ = false;
    broken_ = false;
    sendBuffer_.clear();
    sendOffset_ = 0;
    ++generation_;
    if (!wasListening) {
        try {
            report(SocketInfo::Close, "Socket Closed");
        } catch (...) {
        }
    }
    listening_ = false;
    return closed;
}

void TSock::completeConnect() {
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        error = errno;
    connecting_ = false;
    if (error != 0) {
        // A refused or failed connect: the report and nothing else. The handle stays, so
        // the notifiers go quiet instead of firing for the dead socket forever.
        watch(false, false);
        reportError(error);
        return;
    }
    connected_ = true;
    updateWriteNotifier();
    QPointer<TSock> self(this);
    report(SocketInfo::Connect, "Non-Blocking Socket Connected");
    if (self && OnConnect)
        OnConnect(this);
}

void TSock::onReadable() {
    if (listening_) {
        if (OnAccept)
            OnAccept(this);
        return;
    }
    if (connecting_) {
        completeConnect();
        return;
    }
    if (fd_ < 0)
        return;
    char chunk[kReadChunk];
    ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
    if (got > 0) {
        receiveBuffer_.append(chunk, static_cast<std::size_t>(got));
        QPointer<TSock> self(this);
        report(SocketInfo::Receive, "Non-Blocking Incoming Data");
        if (self && OnRead)
            OnRead(this, static_cast<int>(receiveBuffer_.size()));
        return;
    }
    if (got == 0) {
        QPointer<TSock> self(this);
        if (OnDisconnect)
            OnDisconnect(this);
        if (self)
            Close();
        return;
    }
    if (!isTransient(errno) || errno == ENOTCONN)
        failEstablished(errno);
}

void TSock::onWritable() {
    if (connecting_) {
        QPointer<TSock> self(this);
        completeConnect();
        if (!self || !connected_)
            return;
    }
    if (fd_ < 0 || listening_)
        return;
    QPointer<TSock> self(this);
    if (pendingSend() > 0)
        trySend();
    if (!self)
        return;
    report(SocketInfo::Send, "Non-Blocking Outgoing Data");
    if (self && OnWrite)
        OnWrite(this);
    if (self)
        updateWriteNotifier();
}

void TSock::failEstablished(int error) {
    QPointer<TSock> self(this);
    try {
        reportError(error);
    } catch (...) {
        if (self)
            Close();
        throw;
    }
    if (self)
        Close();
}

} // namespace pellamy::net
