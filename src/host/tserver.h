#pragma once
// TServer: the hidden host of a table. It owns the listening socket Sock1, one TSock per
// accepted connection, the receive queue timer (socktimer) and the pause timer
// (timerpause), and hands everything to the HostEngine, which holds every rule.
//
// Both timers sleep while they have nothing to do: socktimer while the queue is empty,
// timerpause while no action is pending. Exceptions from handling one message are logged
// through logLine, never shown, and never reach the other players.

#include "host/connection_rate.h"
#include "host/drop_log.h"
#include "host/host_engine.h"
#include "net/frame_reader.h"
#include "net/socket_pump.h"
#include "net/tsock.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace pellamy::host {

struct TServerTimings {
    int socktimerMs = 10;
    int timerpauseMs = 1000;
    // A connection that has not logged in by then is closed and its slot freed.
    int loginTimeoutMs = static_cast<int>(net::limits::kLoginTimeout.count());
};

// How the table stands, as it is announced to lobbies: seats and spectator places held by
// logged-in players, whether a game is on and to how many marks, whether a newcomer would be
// turned away.
struct TableSummary {
    int seated = 0;
    int spectators = 0;
    bool gameOn = false;
    int markstowin = 0;
    bool full = false;
    friend bool operator==(const TableSummary&, const TableSummary&) = default;
};

class TServer : public QObject, private HostActions {
    Q_OBJECT
public:
    explicit TServer(std::string port = "7772", TServerTimings timings = {},
                     QObject* parent = nullptr);
    ~TServer() override; // closes every connection in an orderly way

    // Sock1.Listen := true. Lets net::ESockException through ("Listen - Error Binding
    // Socket" when the port is taken).
    void listen();
    // The bound port (tests listen on "0").
    std::uint16_t listeningPort() const;
    // Orderly close of every connection and of the listener; the table is left empty.
    void closeAll();
    // Dice source: returns 0 to n-1.
    void setRandomSource(std::function<int(int n)> random);

    const HostEngine& engine() const { return engine_; }
    // The strength of the computer player: the expert, or the table player (the default).
    void setExpert(bool on) { engine_.setExpert(on); }
    // Whether the timers are awake (both sleep at an idle table).
    bool socktimerActive() const { return socktimer_.active(); }
    bool timerpauseActive() const { return timerpause_.isActive(); }
    // Open connections.
    int connectionCount() const;
    TableSummary tableSummary() const;

signals:
    // One line per connection, login, disconnect, game start and winner, and per
    // message that had to be dropped. While nothing is connected the lines go to stderr.
    void logLine(const QString& line);
    // tableSummary() changed: a connection came or went, a game started or ended.
    void tableChanged();

private:
    void Sock1Accept(net::TSock* sender);
    void Sock1Read(net::TSock* sender, int count);
    void tempsockDisconnect(net::TSock* sender);
    void tempsockInfo(net::TSock* sender, net::SocketInfo kind, const std::string& msg);
    void disconnectsock(int slot);
    void timerpauseTimer();
    net::TSock* connectionOf(net::TSock* sender) const;
    // Closes a connection the table is not to see, and logs why (at most a line a second
    // for each reason, counting the others).
    void turnAway(net::TSock* conn, DropLog& reasonLog, const std::string& why,
                  const std::string& farewell = {});
    void checkTable();

    // HostActions
    void sendTo(int slot, const std::string& message) override;
    void closeSlot(int slot) override;
    void startPause() override;
    void stopPause() override;
    void log(const std::string& line) override;

    std::string port_;
    net::TSock Sock1;
    net::TSock tempsock; // never opened: carries the handlers every connection gets
    std::array<net::TSock*, kSlotTableSize + 1> conns_{};
    std::array<net::FrameReader, kSlotTableSize + 1> readers_;
    HostEngine engine_;
    net::DrainTimer socktimer_;
    QTimer timerpause_;
    int loginTimeoutMs_;
    ConnectionRate connectionRate_;
    // Connections turned away at the door, by reason.
    DropLog waitingTurnedAway_{net::limits::kDropReportInterval.count()};
    DropLog rateTurnedAway_{net::limits::kDropReportInterval.count()};
    DropLog fullTurnedAway_{net::limits::kDropReportInterval.count()};
    TableSummary lastSummary_;
};

} // namespace pellamy::host
