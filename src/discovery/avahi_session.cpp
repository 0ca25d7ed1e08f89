#include "discovery/avahi_session.h"

#include "discovery/avahi_poll.h"

#include <QDir>
#include <QFileInfo>

#include <avahi-client/client.h>
#include <avahi-common/error.h>

namespace pellamy::discovery {

namespace {

// The bus's address as libdbus reads it when nothing else is set.
constexpr const char* kDefaultBusSocket = "/var/run/dbus/system_bus_socket";
// A bus socket that exists but refuses (the bus is starting) is tried again a few times.
constexpr int kBusRetries = 6;
constexpr int kBusRetryMs = 200;

} // namespace

AvahiSession::AvahiSession(QObject* parent)
    : QObject(parent), poll_(std::make_unique<AvahiQtPoll>()) {
    busRetry_.setSingleShot(true);
    connect(&busRetry_, &QTimer::timeout, this, [this] {
        if (state_ == State::NoBus)
            connectClient();
    });
    connect(&busWatch_, &QFileSystemWatcher::directoryChanged, this, [this] {
        if (state_ != State::NoBus)
            return;
        busRetries_ = 0;
        connectClient();
    });
}

AvahiSession::~AvahiSession() {
    // The owners have freed their objects; the library frees any it still holds.
    if (client_)
        avahi_client_free(client_);
    client_ = nullptr;
}

QString AvahiSession::systemBusSocket() {
    // Only the plain "unix:path=" form names a file that can be watched.
    const QString address = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
    for (const QString& entry : address.split(';', Qt::SkipEmptyParts)) {
        if (!entry.startsWith("unix:"))
            continue;
        for (const QString& pair : entry.mid(5).split(',', Qt::SkipEmptyParts))
            if (pair.startsWith("path="))
                return pair.mid(5);
    }
    return kDefaultBusSocket;
}

void AvahiSession::start() {
    if (state_ != State::Off)
        return;
    busRetries_ = 0;
    connectClient();
}

void AvahiSession::stop() {
    busRetry_.stop();
    if (!busWatch_.directories().isEmpty())
        busWatch_.removePaths(busWatch_.directories());
    dropClient();
    setState(State::Off);
}

AvahiClient* AvahiSession::client() const {
    return state_ == State::Registering || state_ == State::Running ? client_ : nullptr;
}

QString AvahiSession::hostName() const {
    AvahiClient* c = client();
    const char* name = c ? avahi_client_get_host_name(c) : nullptr;
    return name ? QString::fromUtf8(name) : QString();
}

void AvahiSession::connectClient() {
    int error = 0;
    auto callback = [](AvahiClient* c, AvahiClientState state, void* self) {
        static_cast<AvahiSession*>(self)->onClientState(c, state);
    };
    // The callback runs inside avahi_client_new already, with the client it is given.
    AvahiClient* made =
        avahi_client_new(poll_->api(), AVAHI_CLIENT_NO_FAIL, callback, this, &error);
    if (made) {
        client_ = made;
        if (!busWatch_.directories().isEmpty())
            busWatch_.removePaths(busWatch_.directories());
        return;
    }
    client_ = nullptr;
    setState(State::NoBus, QString("no Avahi daemon can be reached: there is no system bus (%1)")
                               .arg(QString::fromUtf8(avahi_strerror(error))));
    watchForBus();
    if (QFileInfo::exists(systemBusSocket()) && busRetries_ < kBusRetries)
        busRetry_.start(kBusRetryMs << busRetries_++);
}

void AvahiSession::watchForBus() {
    // The nearest folder on the way to the socket that exists: it changes when the bus
    // (or the folder the bus makes for its socket) appears.
    QString folder = QFileInfo(systemBusSocket()).absolutePath();
    while (!QFileInfo(folder).isDir() && folder != "/")
        folder = QFileInfo(folder).absolutePath();
    const QStringList watched = busWatch_.directories();
    if (watched == QStringList{folder})
        return;
    if (!watched.isEmpty())
        busWatch_.removePaths(watched);
    busWatch_.addPath(folder);
}

void AvahiSession::onClientState(AvahiClient* c, int state) {
    client_ = c;
    switch (state) {
    case AVAHI_CLIENT_S_RUNNING:
        setState(State::Running);
        break;
    case AVAHI_CLIENT_S_REGISTERING:
    case AVAHI_CLIENT_S_COLLISION:
        setState(State::Registering);
        break;
    case AVAHI_CLIENT_CONNECTING:
        // Waiting for a daemon that went away keeps saying so.
        setState(State::NoDaemon,
                 state_ == State::NoDaemon ? problem_ : QString("no Avahi daemon is running"));
        break;
    case AVAHI_CLIENT_FAILURE:
    default:
        // Not inside the library's own callback: the client is freed from the event loop.
        if (!failurePending_) {
            failurePending_ = true;
            QTimer::singleShot(0, this, &AvahiSession::clientFailed);
        }
        break;
    }
}

void AvahiSession::clientFailed() {
    failurePending_ = false;
    if (state_ == State::Off)
        return;
    const int error = client_ ? avahi_client_errno(client_) : AVAHI_ERR_DISCONNECTED;
    // The owners learn first that the daemon is gone, then drop what they made with it.
    setState(
        State::NoDaemon,
        QString("the Avahi daemon went away (%1)").arg(QString::fromUtf8(avahi_strerror(error))));
    dropClient();
    busRetries_ = 0;
    connectClient();
}

void AvahiSession::dropClient() {
    if (!client_)
        return;
    emit lost();
    avahi_client_free(client_);
    client_ = nullptr;
}

void AvahiSession::setState(State state, const QString& problem) {
    const bool changed = state != state_ || problem != problem_;
    state_ = state;
    problem_ = problem;
    if (changed)
        emit stateChanged();
}

} // namespace pellamy::discovery
