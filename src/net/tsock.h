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

#include <QObject>
#include <QPointer>

#include "net/limits.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

class QSocketNotifier;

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
    bool hasHandle() const { return fd_ >= 0; }
    int handle() const { return fd_; }
    // The local port of a listening or connected socket (tests listen on port "0").
    std::uint16_t localPort() const;
    // Bytes given to Send and not yet taken by the network.
    std::size_t pendingSend() const { return sendBuffer_.size() - sendOffset_; }
    // Bytes received and not yet taken by Receive.
    std::size_t pendingReceive() const { return receiveBuffer_.size(); }

    // Symbolic name of a socket error number, "UNKNOWN ERROR" when it has none.
    static std::string errorName(int error);

    // Host resolution as Open does it: dotted addresses are parsed, names looked up once
    // and then served from the process-wide cache. Returns the address in host order.
    static std::uint32_t resolveHost(const std::string& host);
    // Port resolution: decimal digits, or a service name for "tcp".
    static std::uint16_t resolvePort(const std::string& port);

    // The platform's name lookup used on a cache miss; tests replace it to count calls.
    using NameLookup = std::function<std::optional<std::uint32_t>(const std::string& name)>;
    static void setNameLookup(NameLookup lookup);
    static void clearHostCache();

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
