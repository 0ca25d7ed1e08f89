#include "client/host_connection.h"

#include "client/client_core.h"
#include "net/limits.h"
#include "net/payload_reader.h"
#include "net/socket_pump.h"
#include "net/tsock.h"

namespace pellamy::client {

namespace {

constexpr const char* kHostPort = "7772";
// The lobby program that launched a multi-player run listens here.
constexpr const char* kLobbyPort = "9001";

} // namespace

HostConnection::HostConnection(ClientCore& core, std::function<void(const std::string&)> problem,
                               QObject* parent)
    : QObject(parent), core_(core), problem_(std::move(problem)), sock_(new net::TSock(this)),
      Sock11_(new net::TSock(this)) {
    sock_->PortName = kHostPort;
    sock_->OnRead = [this](net::TSock* s, int) {
        net::pumpSocket(*s, reader_, core_.receivedlist());
        if (core_.receivedlist().bytes() > net::limits::kQueuedBytes) {
            // A host that sends far faster than any game does is treated as lost: what
            // it queued is not worth showing, and holding more would only cost memory.
            core_.receivedlist().clear();
            problem_("The host sent more than the game can take; its connection is closed.");
            s->Close();
        }
        wake();
    };
    sock_->OnInfo = [this](net::TSock*, net::SocketInfo kind, const std::string& msg) {
        if (kind == net::SocketInfo::Close) {
            lost_ = true;
            wake();
            return;
        }
        if (kind == net::SocketInfo::Error && !sock_->connected())
            emit connectFailed(msg);
    };
    Sock11_->PortName = kLobbyPort;

    // While a notice holds the close back, the timer sleeps with it.
    Timer1_ = new net::DrainTimer(
        kTimer1Ms, [this] { tick(); }, [this] { return core_.hasWork() || (lost_ && !closeHeld_); },
        this);
    // The queue starts with one line of its own, dropped by the first tick.
    wake();
}

HostConnection::~HostConnection() = default;

void HostConnection::setPort(std::string port) {
    sock_->PortName = std::move(port);
}

void HostConnection::open(const std::string& address) {
    sock_->HostName = address;
    sock_->Open();
}

void HostConnection::openLobbyLink() {
    Sock11_->HostName = "127.0.0.1";
    Sock11_->Open();
}

void HostConnection::send(const std::string& message) {
    sock_->Send(message);
}

bool HostConnection::connected() const {
    return sock_->connected();
}

const std::string& HostConnection::address() const {
    return sock_->HostName;
}

void HostConnection::wake() {
    Timer1_->wake();
}

bool HostConnection::timerActive() const {
    return Timer1_->active();
}

void HostConnection::holdClose(bool held) {
    closeHeld_ = held;
}

void HostConnection::tick() {
    bool handled = false;
    try {
        handled = core_.processsocktimer();
    } catch (const net::ConversionError& e) {
        // A malformed message from the host stops there; it is worth a note in the log,
        // never a box (a broken or hostile host could send thousands).
        problem_(std::string("A message from the host was dropped: ") + e.what());
        handled = true;
    } catch (...) {
        emit ticked(true);
        throw;
    }
    emit ticked(handled);
}

} // namespace pellamy::client
