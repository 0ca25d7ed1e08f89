#pragma once
// HostConnection: the client's line to the host. It owns the socket `sock` to the host, the
// lobby link `Sock11`, the reader that cuts the host's byte stream into messages for the
// core's receive queue, and the queue timer `Timer1` whose ticks run the core's dispatcher.
//
// What the host sends is bounded here: a host that queues more than the game could ever
// need (net::limits::kQueuedBytes) is treated as lost, its queue dropped and its socket
// closed; a message that does not parse is dropped with a line in the log, never a box.
// Timer1 sleeps while the queue is empty and nothing waits, so an idle table wakes nothing.

#include "net/frame_reader.h"

#include <QObject>

#include <functional>
#include <string>

namespace pellamy::net {
class DrainTimer;
class TSock;
} // namespace pellamy::net

namespace pellamy::client {

class ClientCore;

class HostConnection : public QObject {
    Q_OBJECT
public:
    // Timer1's period, as short as the platform's timers allow.
    static constexpr int kTimer1Ms = 1;

    // `problem` receives what is worth the log but not a box (a dropped message, a host
    // cut off for flooding).
    HostConnection(ClientCore& core, std::function<void(const std::string&)> problem,
                   QObject* parent = nullptr);
    ~HostConnection() override;

    // The host's port; 7772 unless set.
    void setPort(std::string port);
    // Connects to the host at `address`; the connect's outcome comes as signals.
    void open(const std::string& address);
    // The link to the lobby program that launched a multi-player run, on its local port.
    void openLobbyLink();
    void send(const std::string& message);
    bool connected() const;
    const std::string& address() const;

    // Wakes Timer1 after work was queued or the phrase allowance was taken.
    void wake();
    // Whether Timer1 is running; it sleeps while there is nothing to do.
    bool timerActive() const;

    // The connection is gone; the window closes once what came before is shown.
    bool lost() const { return lost_; }
    // The close was dealt with.
    void forgetLoss() { lost_ = false; }
    // While a notice holds the close back, Timer1 does not wake for it.
    void holdClose(bool held);
    bool closeHeld() const { return closeHeld_; }

signals:
    // A tick of Timer1 ran the dispatcher; `handled` when a message was taken from the queue.
    void ticked(bool handled);
    // A connect that never got through: the system's report.
    void connectFailed(const std::string& report);

private:
    void tick();

    ClientCore& core_;
    std::function<void(const std::string&)> problem_;
    net::FrameReader reader_;
    net::TSock* sock_;
    net::TSock* Sock11_;
    net::DrainTimer* Timer1_;
    bool lost_ = false;
    bool closeHeld_ = false;
};

} // namespace pellamy::client
