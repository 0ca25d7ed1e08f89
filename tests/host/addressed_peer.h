#pragma once
// A connection to a host on loopback from a chosen local address. Every address of
// 127.0.0.0/8 is this machine on Linux, so binding to 127.0.0.2, 127.0.0.3 ... before
// connecting lets a test or a benchmark play peers at different addresses. Everything the
// host sends is kept as raw bytes and as whole messages, and the close is noted.

#include "net/frame_reader.h"
#include "net/receive_queue.h"

#include <QSocketNotifier>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pellamy::host::test {

class AddressedPeer {
public:
    AddressedPeer(const std::string& localAddress, std::uint16_t port) {
        queue_.clear();
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, localAddress.c_str(), &local.sin_addr);
        sockaddr_in remote{};
        remote.sin_family = AF_INET;
        remote.sin_port = htons(port);
        remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
            (::connect(fd_, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0 &&
             errno != EINPROGRESS)) {
            shut();
            return;
        }
        reader_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
        QObject::connect(reader_.get(), &QSocketNotifier::activated, [this] { readable(); });
        writer_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Write);
        QObject::connect(writer_.get(), &QSocketNotifier::activated, [this] { flush(); });
    }
    AddressedPeer(const AddressedPeer&) = delete;
    AddressedPeer& operator=(const AddressedPeer&) = delete;
    virtual ~AddressedPeer() { shut(); }

    // Raw bytes, terminators included; what the network does not take now waits.
    void sendBytes(const std::string& bytes) {
        if (fd_ < 0)
            return;
        out_ += bytes;
        flush();
    }
    std::size_t pendingSend() const { return out_.size(); }
    bool open() const { return fd_ >= 0; }
    void close() { shut(); }

    bool has(const std::string& message) const {
        return std::find(messages.begin(), messages.end(), message) != messages.end();
    }

    std::vector<std::string> messages;
    std::string raw;
    bool closed = false;
    // Whether received messages are kept (a benchmark's flooder reads and drops them).
    bool keep = true;

protected:
    // Called for each message as it arrives, before it is kept.
    virtual void arrived(const std::string&) {}

private:
    void readable() {
        char buffer[32768];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n > 0) {
            const std::string bytes(buffer, static_cast<std::size_t>(n));
            if (keep)
                raw += bytes;
            reader_state_.feed(bytes, queue_);
            while (!queue_.empty()) {
                std::string message = queue_.take();
                arrived(message);
                if (keep)
                    messages.push_back(std::move(message));
            }
            return;
        }
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            shut();
    }
    void flush() {
        if (fd_ < 0)
            return;
        while (!out_.empty()) {
            const ssize_t n = ::send(fd_, out_.data(), out_.size(), MSG_NOSIGNAL);
            if (n <= 0) {
                if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOTCONN &&
                    errno != EINTR)
                    shut();
                break;
            }
            out_.erase(0, static_cast<std::size_t>(n));
        }
        if (writer_)
            writer_->setEnabled(!out_.empty());
    }
    void shut() {
        reader_.reset();
        writer_.reset();
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        out_.clear();
        closed = true;
    }

    int fd_ = -1;
    std::string out_;
    std::unique_ptr<QSocketNotifier> reader_;
    std::unique_ptr<QSocketNotifier> writer_;
    net::FrameReader reader_state_;
    net::ReceiveQueue queue_;
};

} // namespace pellamy::host::test
