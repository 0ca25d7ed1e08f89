#pragma once
// TSock: a non-blocking TCP socket that reports everything that happens to it through
// handlers run on the GUI thread. Readiness comes from QSocketNotifier on a POSIX socket.
//
// Beyond the classic behaviour, an established connection that the network reports as
// reset, timed out (TCP keepalive) or otherwise failed gives its Error report and is then
// closed, so "Socket Closed" reaches the owner and it can clean up. A refused or failed
// connect gives only the Error report and keeps its handle; so does a connect that the
// system refuses at once (no route to the network, say), with that error's own number.
//
// A peer that does not read what is sent to it cannot make us hold more than
// MaxSendBacklog bytes: past it the connection is given up (an Error report, then
// "Socket Closed", both from an event of their own, never inside Send).
//
// A listening socket takes connections over IPv4 and IPv6 alike (one IPv6 socket that
// also accepts IPv4, or IPv4 only where the system has no IPv6). An IPv4 peer is always
// known by its dotted address, also when it came in over the IPv6 socket.
//
// Open takes a host as four decimal numbers, an IPv6 address or a host name
// (net/tsock_address.h) and raises "Host Lookup - Could Not Find Host Entry" for anything
// else. A name stands for every address the lookup gives, IPv6 and IPv4, tried in the
// order the system gave them: each one for which no answer came within
// kNextAddressDelay (250 ms) gets company from the next, the first connect to succeed is
// kept and the others are dropped, and an address that fails moves on to the next at once.
// Only when all have failed is there an Error report (of the last failure), and the socket
// keeps the handle of that last attempt, as after a single refused connect. A name is looked up
// on a thread of its own, so a slow name server never holds up the GUI thread: Open
// returns at once, and the connect starts when the addresses are known. A name that has
// no address gives that same text as an Error report instead; a lookup without an answer
// within the lookup timeout (10 s) gives "Host Lookup - Timed Out". Closing or destroying
// the socket abandons its lookup: the thread ends on its own and touches nothing of the
// socket.

#include <QObject>
#include <QPointer>

#include "net/limits.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class QSocketNotifier;
class QTimer;

namespace pellamy::net {

class ESockException : public std::runtime_error {
public:
    explicit ESockException(const std::string& what, int error = 0)
        : std::runtime_error(what), error_(error) {}
    // The system's error number behind the failure (EADDRINUSE for a taken port), or 0.
    int error() const { return error_; }

private:
    int error_ = 0;
};

enum class SocketInfo { Lookup, Connect, Close, Listen, Receive, Send, Accept, Error };

// One address a host name stands for: IPv4 or IPv6, as the system's lookup gave it.
struct HostAddress {
    int family = 0;                        // AF_INET or AF_INET6
    std::array<unsigned char, 16> bytes{}; // network order; IPv4 takes the first four
    static HostAddress fromIpv4(std::uint32_t hostOrder);
    // The IPv4 address in host order; nothing for an IPv6 one.
    std::optional<std::uint32_t> ipv4() const;
    friend bool operator==(const HostAddress&, const HostAddress&) = default;
};
using HostAddresses = std::vector<HostAddress>;
enum class SocketType { stStream, stDatagram };
enum class LineBreak { lbCRLF, lbCR, lbLF, lbSmart };

class TSock : public QObject {
    Q_OBJECT
public:
    using NotifyEvent = std::function<void(TSock* sender)>;
    using InfoEvent = std::function<void(TSock* sender, SocketInfo kind, const std::string& msg)>;
    using ReadEvent = std::function<void(TSock* sender, int count)>;

    explicit TSock(QObject* parent = nullptr);
    ~TSock() override;

    // Settings.
    SocketType socketType = SocketType::stStream;
    std::string HostName;
    std::string PortName;
    bool Blocking = false;
    bool AutoAccept = false;
    LineBreak lineBreak = LineBreak::lbSmart;
    int BlockingTimeout = 0;
    int Tag = 0;
    std::size_t MaxSendBacklog;

    // Events.
    NotifyEvent OnConnect;
    NotifyEvent OnDisconnect;
    InfoEvent OnInfo;
    ReadEvent OnRead;
    NotifyEvent OnWrite;
    NotifyEvent OnAccept;

    bool Listen() const { return listening_; }
    void setListen(bool on);

    bool Accept(TSock*& newSock);
    bool Open();
    void Send(const std::string& bytes);
    std::string Receive();
    bool Close();

    bool connected() const { return connected_; }
    bool hasHandle() const { return fd_ >= 0 || racing(); }
    int handle() const { return fd_; }
    // The local port of a listening or connected socket (tests listen on port "0").
    std::uint16_t localPort() const;
    // Bytes given to Send and not yet taken by the network.
    std::size_t pendingSend() const { return sendBuffer_.size() - sendOffset_; }
    // Bytes received and not yet taken by Receive.
    std::size_t pendingReceive() const { return receiveBuffer_.size(); }

    // Symbolic name of a socket error number, "UNKNOWN ERROR" when it has none.
    static std::string errorName(int error);

    // Port resolution: decimal digits, or a service name for "tcp".
    static std::uint16_t resolvePort(const std::string& port);

    // The platform's name lookup used on a miss of the process-wide cache of names; tests
    // replace it. It runs on a thread of its own, never on the GUI thread, and gives every
    // address of the name in the system's order, IPv4 and IPv6 (empty: no such name).
    using NameLookup = std::function<HostAddresses(const std::string& name)>;
    static void setNameLookup(NameLookup lookup);
    static void clearHostCache();
    // How long a lookup may go without an answer before it counts as failed.
    static constexpr std::chrono::milliseconds kLookupTimeout{10'000};
    static void setLookupTimeout(std::chrono::milliseconds timeout);
    // A name lookup of Open is under way.
    bool lookingUp() const { return lookup_ != nullptr; }
    // How long a connect to one of a name's addresses goes unanswered before the next
    // address is tried beside it.
    static constexpr std::chrono::milliseconds kNextAddressDelay{250};
    static void setNextAddressDelay(std::chrono::milliseconds delay);
    // The address of a connected socket's peer as text ("192.0.2.7", "2001:db8::1").
    std::string peerAddress() const;

private:
    void report(SocketInfo kind, const std::string& msg);
    void reportError(int error);
    void watch(bool read, bool write);
    void updateWriteNotifier();
    void trySend();
    void onReadable();
    void onWritable();
    void dispatchGuarded(void (TSock::*step)());
    void completeConnect();
    void failEstablished(int error);
    // Runs a step from an event of its own, once the current handler has returned.
    void later(std::function<void()> step);
    static void configureConnected(int fd);
    void connectTo(const HostAddresses& addresses, std::uint16_t port);
    // One connect of a name's race: started, failed or won.
    void startNextAttempt();
    void attemptAnswered(int fd);
    void winAttempt(int fd);
    void dropAttempts(int keep = -1);
    void startLookup(std::uint16_t port);
    void lookupDone(unsigned attempt, const std::string& name, const HostAddresses& addresses);
    void lookupTimedOut();
    void abandonLookup();

    // What the lookup's thread shares with the socket: the socket, until it is abandoned.
    struct Lookup;
    std::shared_ptr<Lookup> lookup_;
    unsigned lookupAttempt_ = 0;
    std::uint16_t lookupPort_ = 0;
    QTimer* lookupTimer_ = nullptr;

    // The connects under way to a name's addresses (the race), and the addresses still to
    // try; fd_ stays closed until one of them wins.
    struct Attempt {
        int fd;
        QSocketNotifier* notifier;
    };
    std::vector<Attempt> attempts_;
    HostAddresses untried_;
    std::uint16_t racePort_ = 0;
    int lastAttemptError_ = 0;
    QTimer* nextAttemptTimer_ = nullptr;
    bool racing() const { return !attempts_.empty() || !untried_.empty(); }

    int fd_ = -1;
    bool connected_ = false;
    bool connecting_ = false;
    bool listening_ = false;
    bool broken_ = false; // a send failed hard; the read side will close the connection
    std::string receiveBuffer_;
    // Bytes before sendOffset_ have left; the buffer is compacted only now and then, so
    // a long backlog sent piece by piece is not moved for every piece.
    std::string sendBuffer_;
    std::size_t sendOffset_ = 0;
    unsigned generation_ = 0; // counts handles, so a late report never hits a new one
    QSocketNotifier* readNotifier_ = nullptr;
    QSocketNotifier* writeNotifier_ = nullptr;
};

} // namespace pellamy::net
