#pragma once
// The real pellamy binary under a private X server, each run with its own data folder and
// temporary folder, and a remote player on real TCP.

#include "net/frame_reader.h"
#include "net/receive_queue.h"
#include "net/tsock.h"
#include "private_network.h"
#include "support/loopback_peer.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace pellamy::e2e {

// One Xvfb for the whole test program, on a display number it picks itself.
class XServer {
public:
    static const QString& display();
    static void stop();
};

// Every test program that includes this stops the shared X server when it ends.
class XServerTeardown : public ::testing::Environment {
public:
    void TearDown() override { XServer::stop(); }
};
inline const auto* const kXServerTeardown =
    ::testing::AddGlobalTestEnvironment(new XServerTeardown);

class Game {
public:
    // `tmp` shares a temporary folder with another game (the single-instance guard lives
    // there); by default every game has its own.
    explicit Game(QString tmp = {});
    ~Game();

    // Starts the game, in `machine` of a test network when one is given (and with
    // `ownProcesses`, in the machine's process space: what it starts ends with the
    // machine).
    void start(const QStringList& arguments, const Machine* machine = nullptr,
               bool ownProcesses = false);
    // A variable of the game's environment besides its own.
    void setEnvironment(const QString& name, const QString& value) { extra_.insert(name, value); }
    // The lines the game wrote to its chat, in order.
    QStringList chat() const;
    bool waitForChat(const QString& line, int deadlineMs = 15000) const;
    bool waitForExit(int deadlineMs = 15000);
    void terminate(); // SIGTERM, as a desktop logout sends
    bool running() const { return process_.state() != QProcess::NotRunning; }
    int exitCode() const { return process_.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return process_.exitStatus(); }
    QString errors(); // what the game wrote to standard error so far
    // For a failure message: whether the game still runs, how it ended, what it printed.
    std::string report();
    QString home() const { return dir_.filePath("home"); }
    QString tmp() const { return tmp_; }
    bool chatLogExists() const;

private:
    QTemporaryDir dir_;
    QString tmp_;
    QProcess process_;
    QString stderr_;
    QProcessEnvironment extra_;
};

// A player on another machine: a TCP connection with its received messages.
class Peer {
public:
    explicit Peer(std::uint16_t port = 7772, const std::string& host = "127.0.0.1")
        : peer_(port, host) {}
    bool waitConnected(int deadlineMs = 10000);
    void send(const std::string& message) { peer_.sock.Send(message); }
    bool waitFor(const std::string& line, int deadlineMs = 10000);
    const std::vector<std::string>& received() const { return peer_.messages; }
    bool closed() const { return peer_.closed; }

private:
    test::LoopbackPeer peer_;
};

// A listener standing in for a host or the lobby, collecting accepted connections.
class Listener {
public:
    explicit Listener(const std::string& port);
    bool listening() const { return sock_.Listen(); }
    int accepted() const { return static_cast<int>(conns_.size()); }
    net::TSock* connection(int i) const { return conns_.at(static_cast<std::size_t>(i)); }
    bool waitFor(const std::string& line, int deadlineMs = 10000);
    const std::vector<std::string>& received() const { return received_; }

private:
    net::TSock sock_;
    std::vector<net::TSock*> conns_;
    net::FrameReader reader_;
    net::ReceiveQueue queue_;
    std::vector<std::string> received_;
};

} // namespace pellamy::e2e
