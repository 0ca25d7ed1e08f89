/*
 * Connects the host engine to Qt sockets and timers. TServer is the engine's HostActions, so the
 * engine's sends, closes, pause requests and log lines come back through sendTo(), closeSlot(),
 * startPause(), stopPause() and log(). An accepted socket is filed in conns_ under its slot, with
 * the slot also kept in its Tag. Its reads are cut into lines and queued in the engine, which the
 * queue timer drains. After each tick, accept and close, checkTable() emits tableChanged when the
 * summary differs from the last one.
 */
#include "host/tserver.h"

#include "net/address_key.h"
#include "net/receive_queue.h"

#include <QMetaMethod>

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>

namespace pellamy::host {

namespace {

RandomSource clockSeededRandom() {
    // The generator sits behind a shared pointer so every copy of the returned function draws from
    // one state; the seed mixes the steady clock with random_device.
    auto engine = std::make_shared<std::mt19937>(static_cast<std::mt19937::result_type>(
        std::chrono::steady_clock::now().time_since_epoch().count() ^ std::random_device{}()));
    return [engine](int n) { return std::uniform_int_distribution<int>(0, n - 1)(*engine); };
}

} // namespace

TServer::TServer(std::string port, TServerTimings timings, QObject* parent)
    : QObject(parent), port_(std::move(port)), engine_(*this, clockSeededRandom()),
      socktimer_(
          timings.socktimerMs,
          [this] {
              // Handled lines can seat, free or score players, so the summary is checked after
              // every tick; the last lambda tells the timer whether lines still wait.
              engine_.socktimerTimer();
              checkTable();
          },
          [this] { return !engine_.queueEmpty(); }, this),
      loginTimeoutMs_(timings.loginTimeoutMs),
      connectionRate_(net::limits::kConnectionsPerWindow, net::limits::kConnectionWindow.count()) {
    Sock1.PortName = port_;
    Sock1.OnAccept = [this](net::TSock* s) { Sock1Accept(s); };
    Sock1.OnRead = [this](net::TSock* s, int count) { Sock1Read(s, count); };
    // These handlers on tempsock are templates: Sock1Accept copies them onto each connection it
    // seats.
    tempsock.OnDisconnect = [this](net::TSock* s) { tempsockDisconnect(s); };
    tempsock.OnInfo = [this](net::TSock* s, net::SocketInfo kind, const std::string& msg) {
        tempsockInfo(s, kind, msg);
    };
    timerpause_.setInterval(timings.timerpauseMs);
    connect(&timerpause_, &QTimer::timeout, this, &TServer::timerpauseTimer);
}

TServer::~TServer() {
    closeAll();
}

void TServer::listen() {
    Sock1.setListen(true);
    log("Listening on port " + std::to_string(listeningPort()));
}

std::uint16_t TServer::listeningPort() const {
    return Sock1.localPort();
}

void TServer::setRandomSource(std::function<int(int n)> random) {
    engine_.setRandomSource(std::move(random));
}

TableSummary TServer::tableSummary() const {
    TableSummary summary;
    for (int slot = 1; slot <= kLastSlot; ++slot) {
        // A connection still waiting for its login is nobody the table shows yet.
        if (engine_.seated(slot))
            ++(slot <= kSeatCount ? summary.seated : summary.spectators);
    }
    summary.gameOn = engine_.gameon();
    summary.markstowin = engine_.markstowin();
    summary.full = engine_.chooseSlot() == kFullSlot;
    return summary;
}

void TServer::checkTable() {
    const TableSummary now = tableSummary();
    if (now == lastSummary_)
        return;
    lastSummary_ = now;
    emit tableChanged();
}

int TServer::connectionCount() const {
    int count = 0;
    for (net::TSock* conn : conns_)
        count += conn != nullptr;
    return count;
}

void TServer::closeAll() {
    timerpause_.stop();
    for (int slot = 1; slot <= kSlotTableSize; ++slot) {
        net::TSock* conn = conns_[static_cast<std::size_t>(slot)];
        if (!conn)
            continue;
        conns_[static_cast<std::size_t>(slot)] = nullptr;
        readers_[static_cast<std::size_t>(slot)].clear();
        // The table is closing as a whole: no departure notices, no turns passed on.
        conn->OnInfo = nullptr;
        conn->OnDisconnect = nullptr;
        conn->OnRead = nullptr;
        conn->Close();
        conn->deleteLater();
    }
    if (Sock1.Listen())
        Sock1.Close();
    engine_.shutdown();
    checkTable();
}

net::TSock* TServer::connectionOf(net::TSock* sender) const {
    // A turned-away socket carries Tag kFullSlot, whose entry Sock1Accept never fills, and a
    // socket whose slot was freed or reused no longer matches, so late callbacks of either are
    // ignored.
    const int slot = sender->Tag;
    if (slot < 1 || slot > kSlotTableSize || conns_[static_cast<std::size_t>(slot)] != sender)
        return nullptr;
    return sender;
}

void TServer::turnAway(net::TSock* conn, DropLog& reasonLog, const std::string& why,
                       const std::string& farewell) {
    // The handlers go first so the Close() below reports nothing back; the socket was never filed
    // in conns_, so it is deleted at once.
    conn->OnRead = nullptr;
    conn->OnInfo = nullptr;
    conn->OnDisconnect = nullptr;
    conn->Tag = kFullSlot;
    if (const long told = reasonLog.count(engine_.now()))
        log("Connection from " + conn->HostName + " turned away: " + why + DropLog::more(told));
    if (!farewell.empty())
        conn->Send(farewell);
    conn->Close();
    delete conn;
}

void TServer::Sock1Accept(net::TSock*) {
    try {
        net::TSock* conn = nullptr;
        if (!Sock1.Accept(conn))
            return;
        const std::string address = net::addressKey(conn->HostName);
        // Unseen by the table: no slot, no notice, not even the "full" message. Slots are
        // for players, not for connections that hold them without logging in.
        if (!engine_.admitsWaiting(address)) {
            turnAway(conn, waitingTurnedAway_, "too many of its connections wait for their login");
            return;
        }
        if (!connectionRate_.admit(address, engine_.now())) {
            turnAway(conn, rateTurnedAway_, "too many connections");
            return;
        }
        const int slot = engine_.chooseSlot();
        if (slot == kFullSlot) {
            turnAway(conn, fullTurnedAway_, "the table is full", HostEngine::fullMessage());
            return;
        }
        conns_[static_cast<std::size_t>(slot)] = conn;
        readers_[static_cast<std::size_t>(slot)].clear();
        conn->Tag = slot;
        conn->OnDisconnect = tempsock.OnDisconnect;
        conn->OnInfo = tempsock.OnInfo;
        conn->OnRead = Sock1.OnRead;
        log("Connection from " + conn->HostName + " in slot " + std::to_string(slot));
        engine_.seat(slot, address);
        checkTable();
        // A connection that never logs in would hold its slot for ever.
        QTimer::singleShot(loginTimeoutMs_, conn, [this, conn, slot] {
            // The slot may have been freed and given to another socket before this fires, and with
            // conn as the timer's context the call is dropped if the socket is deleted first.
            if (conns_[static_cast<std::size_t>(slot)] != conn || engine_.player(slot).loggedin)
                return;
            log("Slot " + std::to_string(slot) +
                " did not log in in time; its connection is closed");
            conn->Close();
        });
    } catch (const std::exception& e) {
        log(std::string("Accepting a connection failed: ") + e.what());
    }
}

void TServer::Sock1Read(net::TSock* sender, int) {
    if (!connectionOf(sender))
        return;
    const int slot = sender->Tag;
    try {
        net::ReceiveQueue lines;
        lines.clear();
        // Lines completed before an endless one still reach the engine below.
        if (!net::pumpSocket(*sender, readers_[static_cast<std::size_t>(slot)], lines))
            log("Slot " + std::to_string(slot) +
                " sent an endless message; its connection was closed");
        while (!lines.empty())
            engine_.received(slot, lines.take());
        // The queue timer is woken only when lines wait, and each tick handles at most one line
        // per connection.
        if (!engine_.queueEmpty())
            socktimer_.wake();
    } catch (const std::exception& e) {
        log("Slot " + std::to_string(slot) + ": " + e.what());
    }
}

void TServer::tempsockDisconnect(net::TSock* sender) {
    // Only a connection the engine still counts as connected is closed; its Close report then
    // frees the slot through tempsockInfo().
    if (connectionOf(sender) && engine_.player(sender->Tag).connected)
        sender->Close();
}

void TServer::tempsockInfo(net::TSock* sender, net::SocketInfo kind, const std::string& msg) {
    if (kind == net::SocketInfo::Error && connectionOf(sender))
        log("Slot " + std::to_string(sender->Tag) + ": " + msg);
    if (kind != net::SocketInfo::Close || !connectionOf(sender))
        return;
    const int slot = sender->Tag;
    // The slot is emptied before the engine is told, so the engine's departure notices find no
    // connection there in sendTo(); deleteLater() keeps the socket alive until this callback
    // returns.
    conns_[static_cast<std::size_t>(slot)] = nullptr;
    readers_[static_cast<std::size_t>(slot)].clear();
    sender->deleteLater();
    engine_.connectionClosed(slot);
    checkTable();
}

void TServer::disconnectsock(int slot) {
    if (slot < 1 || slot > kSlotTableSize)
        return;
    if (net::TSock* conn = conns_[static_cast<std::size_t>(slot)]; conn && conn->connected())
        conn->Close();
}

void TServer::timerpauseTimer() {
    try {
        engine_.timerpauseTimer();
    } catch (const std::exception& e) {
        log(std::string("Pause timer: ") + e.what());
    }
    // Called even after a failed tick, since the engine may have changed the table before it
    // threw.
    checkTable();
}

void TServer::sendTo(int slot, const std::string& message) {
    if (slot < 1 || slot > kSlotTableSize)
        return;
    net::TSock* conn = conns_[static_cast<std::size_t>(slot)];
    // A slot being closed or never filled is skipped quietly; a failed send is only logged, so a
    // caller sending to several slots is not interrupted.
    if (!conn)
        return;
    try {
        conn->Send(message);
    } catch (const std::exception& e) {
        log("Slot " + std::to_string(slot) + ": " + e.what());
    }
}

void TServer::closeSlot(int slot) {
    disconnectsock(slot);
}

void TServer::startPause() {
    // QTimer::start() would restart a running countdown, so a running timer is left alone.
    if (!timerpause_.isActive())
        timerpause_.start();
}

void TServer::stopPause() {
    timerpause_.stop();
}

void TServer::log(const std::string& line) {
    // Nothing a peer does may pass unnoticed, even where nobody shows the host's log.
    if (!isSignalConnected(QMetaMethod::fromSignal(&TServer::logLine)))
        std::fprintf(stderr, "pellamy host: %s\n", line.c_str());
    emit logLine(QString::fromStdString(line));
}

} // namespace pellamy::host
