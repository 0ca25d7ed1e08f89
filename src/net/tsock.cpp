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

std::optional<std::uint32_t> firstIpv4(const HostAddresses& addresses) {
    for (const HostAddress& address : addresses)
        if (std::optional<std::uint32_t> v4 = address.ipv4())
            return v4;
    return std::nullopt;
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
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw ESockException("Listen - Error Binding Socket", errno);
    int reuse = 1;
    // A restarted host may take its port again while old connections linger in TIME_WAIT;
    // a port held by a live listener still fails to bind.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        ::close(fd);
        throw ESockException("Listen - Error Binding Socket", error);
    }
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
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (fd_ < 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}

bool TSock::Accept(TSock*& newSock) {
    if (!listening_)
        throw ESockException("Accept - Socket Not In Listening Mode");
    sockaddr_in peer{};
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
    char dotted[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &peer.sin_addr, dotted, sizeof dotted);
    sock->HostName = dotted;
    sock->watch(true, false);
    newSock = sock;
    report(SocketInfo::Accept, "Created New TSock Structure");
    return true;
}

bool TSock::Open() {
    if (fd_ >= 0)
        return connected_;
    if (lookup_)
        return false; // the lookup's end connects, or reports why not
    // Names are resolved before a handle exists, so a failed lookup leaves the socket
    // closed and a later Open can try again.
    report(SocketInfo::Lookup, "Lookup Of Port " + PortName);
    const std::uint16_t port = resolvePort(PortName);
    report(SocketInfo::Lookup, "Lookup Of Host " + HostName);
    if (std::optional<std::uint32_t> dotted = dottedQuad(HostName)) {
        connectTo(*dotted, port);
        return false;
    }
    if (!isHostName(HostName))
        throw ESockException(kHostNotFound);
    for (const HostCacheEntry& entry : hostCache())
        if (strcasecmp(entry.name.c_str(), HostName.c_str()) == 0) {
            connectTo(*firstIpv4(entry.addresses), port);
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
        const std::optional<std::uint32_t> v4 = firstIpv4(addresses);
        if (!v4) {
            report(SocketInfo::Error, kHostNotFound);
            return;
        }
        std::vector<HostCacheEntry>& cache = hostCache();
        if (std::none_of(cache.begin(), cache.end(), [&](const HostCacheEntry& entry) {
                return strcasecmp(entry.name.c_str(), name.c_str()) == 0;
            }))
            cache.push_back({name, addresses});
        connectTo(*v4, lookupPort_);
    });
}

void TSock::lookupTimedOut() {
    if (!lookup_)
        return;
    abandonLookup();
    platform::guarded([this] { report(SocketInfo::Error, kHostLookupTimedOut); });
}

void TSock::connectTo(std::uint32_t host, std::uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        reportError(errno);
        return;
    }
    configureConnected(fd);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(host);
    address.sin_port = htons(port);
    fd_ = fd;
    ++generation_;
    broken_ = false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
        errno != EINPROGRESS && errno != EINTR) {
        // Refused before it began: the same outcome as a connect the network refuses
        // later, reported from its own event once Open has returned.
        const int error = errno;
        later([this, error] { reportError(error); });
        return;
    }
    connecting_ = true;
    watch(true, true);
}

void TSock::Send(const std::string& bytes) {
    if (fd_ < 0)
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
