#include "platform/single_instance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

namespace pellamy::platform {

namespace {

constexpr int kAnswerMs = 2000;
constexpr char kActivate[] = "activate\n";

// Listens on the name, taking it over when the socket file is left from a run that died.
bool claim(QLocalServer& server, const QString& name) {
    if (server.listen(name))
        return true;
    if (server.serverError() != QAbstractSocket::AddressInUseError)
        return false;
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(kAnswerMs)) {
        probe.disconnectFromServer();
        return false; // a live instance holds it
    }
    QLocalServer::removeServer(name);
    return server.listen(name);
}

} // namespace

bool SingleInstance::signalRunningInstance(const QString& name) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(kAnswerMs))
        return false;
    socket.write(kActivate);
    socket.waitForBytesWritten(kAnswerMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kAnswerMs);
    return true;
}

SingleInstance::SingleInstance(QString name, QObject* parent)
    : QObject(parent), server_(new QLocalServer(this)) {
    claimed_ = claim(*server_, name);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
}

SingleInstance::~SingleInstance() {
    server_->close();
}

void SingleInstance::onConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->readAll().contains("activate"))
                return;
            if (window_) {
                if (window_->isMinimized())
                    window_->showNormal();
                window_->raise();
                window_->activateWindow();
            }
            emit activationRequested();
        });
    }
}

bool SingleInstance::markerPresent(const QString& name) {
    QLocalSocket socket;
    socket.connectToServer(name);
    bool present = socket.waitForConnected(kAnswerMs);
    socket.abort();
    return present;
}

NamedMarker::NamedMarker(QString name, QObject* parent)
    : QObject(parent), server_(new QLocalServer(this)) {
    claim(*server_, name);
    // Connections only test for the marker; they are closed at once.
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = server_->nextPendingConnection()) {
            s->disconnectFromServer();
            s->deleteLater();
        }
    });
}

NamedMarker::~NamedMarker() {
    server_->close();
}

} // namespace pellamy::platform
