#pragma once
// One connection to the Avahi daemon, kept for as long as the owner wants it: it waits for
// a daemon that is not there yet (the library's no-fail mode watches the system bus for
// it), reconnects when the daemon goes away, and when there is no system bus at all waits
// for the bus's socket to appear (a file-system watch, no timer). The owner (a publisher
// or a browser) makes its Avahi objects when the session is usable and drops them when
// told the daemon is gone.

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

struct AvahiClient;

namespace pellamy::discovery {

class AvahiQtPoll;

class AvahiSession : public QObject {
    Q_OBJECT
public:
    enum class State {
        Off,         // not started, or stopped
        NoBus,       // no system bus: waiting for its socket
        NoDaemon,    // the bus is there, the daemon is not: waiting for it
        Registering, // the daemon is establishing the host name; browsing works already
        Running,     // the daemon is ready: services can be published
    };

    explicit AvahiSession(QObject* parent = nullptr);
    ~AvahiSession() override;

    void start();
    // Drops the connection (after telling the owner through lost()).
    void stop();

    State state() const { return state_; }
    // The client, while the state is Registering or Running; nullptr otherwise.
    AvahiClient* client() const;
    // Why the daemon cannot be used, in a sentence for the user (empty while it can).
    QString problem() const { return problem_; }
    // The daemon's host name while connected (empty otherwise).
    QString hostName() const;

    // The path of the system bus's socket that is watched while there is no bus.
    static QString systemBusSocket();

signals:
    // The state changed; owners look at state() and client().
    void stateChanged();
    // The client is about to go: owners free every object they made with it, now.
    void lost();

private:
    void onClientState(AvahiClient* client, int state);
    void connectClient();
    void dropClient();
    void clientFailed();
    void watchForBus();
    void setState(State state, const QString& problem = {});

    std::unique_ptr<AvahiQtPoll> poll_;
    AvahiClient* client_ = nullptr;
    State state_ = State::Off;
    QString problem_;
    QFileSystemWatcher busWatch_;
    QTimer busRetry_; // one shot: a bus socket that exists but did not answer yet
    int busRetries_ = 0;
    bool failurePending_ = false;
};

} // namespace pellamy::discovery
