#include "discovery/status_answerer.h"

#include <QSocketNotifier>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pellamy::discovery {

namespace {

// Datagrams handled in one go; more wait for the next turn of the event loop, so a flood
// never holds up the table.
constexpr int kDatagramsPerTurn = 64;

} // namespace

StatusAnswerer::StatusAnswerer(const QString& name, QObject* parent)
    : QObject(parent), name_(name.toStdString()) {
    clock_.start();
}

StatusAnswerer::~StatusAnswerer() {
    close();
}

void StatusAnswerer::close() {
    notifier_.reset();
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool StatusAnswerer::listen(std::uint16_t port) {
    close();
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        problem_ = QString::fromLocal8Bit(std::strerror(errno));
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    fd_ = fd;
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &StatusAnswerer::readPending);
    problem_.clear();
    return true;
}

std::uint16_t StatusAnswerer::port() const {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (fd_ < 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}

void StatusAnswerer::readPending() {
    for (int i = 0; i < kDatagramsPerTurn && fd_ >= 0; ++i) {
        // Read with a fixed buffer: a longer datagram is cut, and not a question anyway.
        char buffer[kQueryBytes + 1];
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t size = ::recvfrom(fd_, buffer, sizeof buffer, 0,
                                        reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (size < 0) {
            if (errno == EINTR)
                continue;
            return; // nothing left (or an error reported for an earlier answer)
        }
        if (size == 0 || from.sin_family != AF_INET || from.sin_port == 0 ||
            !isStatusQuery(std::string_view(buffer, static_cast<std::size_t>(size))))
            continue;
        if (!allowance_.take(clock_.elapsed()))
            continue;
        const std::string answer = statusAnswer(name_, status_);
        ::sendto(fd_, answer.data(), answer.size(), MSG_NOSIGNAL,
                 reinterpret_cast<const sockaddr*>(&from), fromLength);
        ++answered_;
    }
    // Whatever is left (a flood) is read on the next turn: the notifier reports it again.
}

} // namespace pellamy::discovery
