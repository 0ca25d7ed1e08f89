#include "platform/single_instance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace pellamy::platform {

namespace {

constexpr int kAnswerMs = 2000;
constexpr char kActivate[] = "activate";
constexpr char kOpen[] = "open ";

enum class Claim { Claimed, Held, Failed };

// Listens on the path, taking it over when the socket file is left from a run that died.
Claim claim(QLocalServer& server, const QString& path) {
    if (path.isEmpty())
        return Claim::Failed;
    if (server.listen(path))
        return Claim::Claimed;
    if (server.serverError() != QAbstractSocket::AddressInUseError)
        return Claim::Failed;
    QLocalSocket probe;
    probe.connectToServer(path);
    if (probe.waitForConnected(kAnswerMs)) {
        probe.disconnectFromServer();
        return Claim::Held; // a live instance holds it
    }
    QLocalServer::removeServer(path);
    return server.listen(path) ? Claim::Claimed : Claim::Failed;
}

// A folder that only this user can write, made when missing.
bool privateFolder(const QString& path, QString* why) {
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        if (why)
            *why = path + ": " + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::getuid() || (info.st_mode & 022) != 0) {
        if (why)
            *why = path + " is not a folder of this user's own";
        return false;
    }
    return true;
}

} // namespace

QString SingleInstance::socketPath(const QString& name, QString* why) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir() && QFileInfo(runtime).isWritable())
        return QDir(runtime).filePath(name);
    const QString own = QDir(QDir::tempPath()).filePath(QString("pellamy-%1").arg(::getuid()));
    return privateFolder(own, why) ? QDir(own).filePath(name) : QString();
}

bool SingleInstance::signalRunningInstance(const QString& name, const QByteArray& link) {
    const QString path = socketPath(name);
    if (path.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(kAnswerMs))
        return false;
    QByteArray request = kActivate;
    if (!link.isEmpty()) {
        // One line, whatever the link holds.
        QByteArray line = link.left(kRequestBytes - 16);
        for (char& c : line)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                c = ' ';
        request = kOpen + line;
    }
    socket.write(request + '\n');
    socket.waitForBytesWritten(kAnswerMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kAnswerMs);
    return true;
}

SingleInstance::SingleInstance(QString name, QObject* parent)
    : QObject(parent), server_(new QLocalServer(this)) {
    const QString path = socketPath(name, &problem_);
    switch (claim(*server_, path)) {
    case Claim::Claimed:
        state_ = State::Claimed;
        break;
    case Claim::Held:
        state_ = State::HeldElsewhere;
        break;
    case Claim::Failed:
        state_ = State::Unavailable;
        if (problem_.isEmpty())
            problem_ = path + ": " + server_->errorString();
        break;
    }
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
}

SingleInstance::~SingleInstance() {
    server_->close();
}

void SingleInstance::onConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // The request is one line; whatever comes after it, or a line too long, is dropped.
        socket->setReadBufferSize(kRequestBytes);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() >= kRequestBytes)
                    socket->abort();
                return;
            }
            const QByteArray line = socket->readLine(kRequestBytes).trimmed();
            socket->disconnectFromServer();
            handleRequest(line);
        });
    }
}

void SingleInstance::handleRequest(const QByteArray& line) {
    const bool open = line.startsWith(kOpen);
    if (!open && line != kActivate)
        return;
    if (window_) {
        if (window_->isMinimized())
            window_->showNormal();
        window_->raise();
        window_->activateWindow();
    }
    emit activationRequested();
    if (open)
        emit linkReceived(QString::fromUtf8(line.mid(static_cast<qsizetype>(sizeof kOpen) - 1)));
}

bool SingleInstance::markerPresent(const QString& name) {
    const QString path = socketPath(name);
    if (path.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    bool present = socket.waitForConnected(kAnswerMs);
    socket.abort();
    return present;
}

NamedMarker::NamedMarker(QString name, QObject* parent)
    : QObject(parent), server_(new QLocalServer(this)) {
    claim(*server_, SingleInstance::socketPath(name));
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
