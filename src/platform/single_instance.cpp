#include "platform/single_instance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace pellamy::platform {

// A listening local stream socket at a path; it hands each connection it accepts, a
// non-blocking descriptor, to `accepted`, and removes its socket file when it closes.
// Plain POSIX sockets and a notifier, so the game needs no network module for it.
class LocalListener {
public:
    ~LocalListener() { close(); }

    // False with the reason in error() (an errno number) when it cannot listen.
    bool listen(const QString& path) {
        close();
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray native = QFile::encodeName(path);
        if (native.isEmpty() || native.size() >= qsizetype(sizeof address.sun_path)) {
            error_ = ENAMETOOLONG;
            return false;
        }
        std::memcpy(address.sun_path, native.constData(), std::size_t(native.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            error_ = errno;
            return false;
        }
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(fd, 50) != 0) {
            error_ = errno;
            ::close(fd);
            return false;
        }
        fd_ = fd;
        path_ = native;
        notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                         [this] { acceptAll(); });
        return true;
    }

    void close() {
        if (fd_ < 0)
            return;
        notifier_.reset();
        ::close(fd_);
        ::unlink(path_.constData());
        fd_ = -1;
    }

    int error() const { return error_; }
    std::function<void(int fd)> accepted;

private:
    void acceptAll() {
        for (;;) {
            const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0)
                return; // drained (EAGAIN), or a connection that died before it was taken
            if (accepted)
                accepted(fd);
            else
                ::close(fd);
        }
    }

    int fd_ = -1;
    int error_ = 0;
    QByteArray path_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

namespace {

constexpr int kAnswerMs = 2000;
constexpr char kActivate[] = "activate";
constexpr char kOpen[] = "open ";

// A blocking connection to the socket at `path`, waiting at most `ms` for a listener whose
// queue is full; -1 when nothing listens there.
int connectTo(const QString& path, int ms) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty() || native.size() >= qsizetype(sizeof address.sun_path))
        return -1;
    std::memcpy(address.sun_path, native.constData(), std::size_t(native.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const timeval limit{ms / 1000, (ms % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

enum class Claim { Claimed, Held, Failed };

// Listens on the path, taking it over when the socket file is left from a run that died.
Claim claim(LocalListener& server, const QString& path) {
    if (path.isEmpty())
        return Claim::Failed;
    if (server.listen(path))
        return Claim::Claimed;
    if (server.error() != EADDRINUSE)
        return Claim::Failed;
    if (const int probe = connectTo(path, kAnswerMs); probe >= 0) {
        ::close(probe);
        return Claim::Held; // a live instance holds it
    }
    ::unlink(QFile::encodeName(path).constData());
    return server.listen(path) ? Claim::Claimed : Claim::Failed;
}

// One connection to the guard, read until its request line is whole. It closes itself
// (and is deleted) when the line is in, when the peer goes, when the line grows past
// the limit or when the time for it is up.
class RequestReader : public QObject {
public:
    RequestReader(int fd, int timeoutMs, std::function<void(const QByteArray&)> handle,
                  QObject* parent)
        : QObject(parent), fd_(fd), notifier_(fd, QSocketNotifier::Read),
          handle_(std::move(handle)) {
        connect(&notifier_, &QSocketNotifier::activated, this, [this] { readSome(); });
        // A start asks at once; a connection that does not is not waited for.
        QTimer::singleShot(timeoutMs, this, [this] { finish(); });
    }
    ~RequestReader() override {
        if (fd_ >= 0) {
            notifier_.setEnabled(false);
            ::close(fd_);
        }
    }

private:
    void readSome() {
        char chunk[SingleInstance::kRequestBytes];
        const qsizetype room = SingleInstance::kRequestBytes - line_.size();
        const ssize_t got = ::read(fd_, chunk, std::size_t(room));
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (got <= 0) {
            finish(); // gone, with no whole request
            return;
        }
        line_.append(chunk, got);
        // The request is one line; whatever comes after it, or a line too long, is dropped.
        if (const qsizetype end = line_.indexOf('\n'); end >= 0) {
            const QByteArray request = line_.left(end).trimmed();
            finish();
            handle_(request);
        } else if (line_.size() >= SingleInstance::kRequestBytes) {
            finish();
        }
    }

    void finish() {
        if (fd_ < 0)
            return;
        notifier_.setEnabled(false);
        ::close(fd_);
        fd_ = -1;
        deleteLater();
    }

    int fd_;
    QSocketNotifier notifier_;
    std::function<void(const QByteArray&)> handle_;
    QByteArray line_;
};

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
    const int socket = connectTo(path, kAnswerMs);
    if (socket < 0)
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
    request += '\n';
    // The line fits the socket's buffer; the send waits no longer than the connect did.
    for (qsizetype sent = 0; sent < request.size();) {
        const ssize_t n = ::send(socket, request.constData() + sent,
                                 std::size_t(request.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        sent += n;
    }
    ::close(socket);
    return true;
}

SingleInstance::SingleInstance(QString name, QObject* parent, int requestTimeoutMs)
    : QObject(parent), server_(std::make_unique<LocalListener>()),
      requestTimeoutMs_(requestTimeoutMs) {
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
            problem_ = path + ": " + QString::fromLocal8Bit(std::strerror(server_->error()));
        break;
    }
    server_->accepted = [this](int fd) { onConnection(fd); };
}

SingleInstance::~SingleInstance() {
    server_->close();
}

void SingleInstance::onConnection(int fd) {
    if (connections_ >= kMaxConnections) {
        ::close(fd);
        return;
    }
    ++connections_;
    auto* reader = new RequestReader(
        fd, requestTimeoutMs_, [this](const QByteArray& line) { handleRequest(line); }, this);
    connect(reader, &QObject::destroyed, this, [this] { --connections_; });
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
    const int socket = connectTo(path, kAnswerMs);
    if (socket < 0)
        return false;
    ::close(socket);
    return true;
}

NamedMarker::NamedMarker(QString name, QObject* parent)
    : QObject(parent), server_(std::make_unique<LocalListener>()) {
    claim(*server_, SingleInstance::socketPath(name));
    // Connections only test for the marker; they are closed at once.
    server_->accepted = [](int fd) { ::close(fd); };
}

NamedMarker::~NamedMarker() {
    server_->close();
}

} // namespace pellamy::platform
