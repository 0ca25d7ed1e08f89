#include "platform/single_instance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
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

bool isOwnPrivateFolder(const struct stat& info) {
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 0777) == 0700;
}

QString lastError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Closes the descriptor when it goes out of scope.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

// A folder of the user's own that others could enter or write: it is closed to them, and
// whatever of theirs it holds is removed. Returns the reason when it cannot be.
QString closeFolder(const QByteArray& path) {
    // Opened without following a link, so the folder checked is the folder changed.
    Descriptor folder{::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    struct stat info {};
    if (folder.fd < 0 || ::fstat(folder.fd, &info) != 0)
        return lastError();
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return "it changed while it was looked at";
    if (::fchmod(folder.fd, 0700) != 0)
        return lastError();
    DIR* entries = ::fdopendir(::dup(folder.fd));
    if (!entries)
        return lastError();
    QString problem;
    while (const dirent* entry = ::readdir(entries)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        struct stat item {};
        if (::fstatat(folder.fd, name, &item, AT_SYMLINK_NOFOLLOW) != 0 ||
            item.st_uid == ::getuid())
            continue;
        if (::unlinkat(folder.fd, name, S_ISDIR(item.st_mode) ? AT_REMOVEDIR : 0) != 0)
            problem = QString("cannot remove another user's \"%1\": %2")
                          .arg(QString::fromLocal8Bit(name), lastError());
    }
    ::closedir(entries);
    return problem;
}

// A folder under the temp folder that only this user can enter: made when missing, set
// right when it is the user's own but open to others (or not a folder at all), refused
// when it belongs to somebody else.
bool privateFolder(const QString& path, QString* why) {
    const QByteArray native = QFile::encodeName(path);
    auto fail = [&](const QString& reason) {
        if (why)
            *why = path + ": " + reason;
        return false;
    };
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
            return fail(lastError());
        struct stat info {};
        if (::lstat(native.constData(), &info) != 0) {
            if (errno == ENOENT)
                continue; // gone again: make it anew
            return fail(lastError());
        }
        if (info.st_uid != ::getuid())
            return fail("it belongs to another user");
        if (isOwnPrivateFolder(info))
            return true;
        if (S_ISDIR(info.st_mode)) {
            // Made just now under a strict umask, or left open to others.
            const QString problem = closeFolder(native);
            return problem.isEmpty() || fail(problem);
        }
        // A file or a link of the user's own where the folder belongs: it goes, unfollowed.
        if (::unlink(native.constData()) != 0)
            return fail(lastError());
    }
    return fail("it cannot be made a folder of this user's own");
}

} // namespace

bool SingleInstance::isPrivateFolder(const QString& path) {
    struct stat info {};
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &info) == 0 &&
           isOwnPrivateFolder(info);
}

QString SingleInstance::socketPath(const QString& name, QString* why) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (isPrivateFolder(runtime))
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

SingleInstance::SingleInstance(QString name, QObject* parent, int requestTimeoutMs)
    : QObject(parent), server_(new QLocalServer(this)), requestTimeoutMs_(requestTimeoutMs) {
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
        if (connections_ >= kMaxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++connections_;
        connect(socket, &QObject::destroyed, this, [this] { --connections_; });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A start asks at once; a connection that does not is not waited for.
        QTimer::singleShot(requestTimeoutMs_, socket, [socket] { socket->abort(); });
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
