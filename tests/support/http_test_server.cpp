/*
 * Runs a loopback HTTP/1.0 server for tests on a thread of its own. The constructor opens the
 * listener and a wake pipe, then starts run(), which accepts one connection at a time and hands it
 * to answer(). answer() reads the request header, copies the mutex-guarded settings under the
 * lock, and sends the response for the chosen mode, so a serve call takes effect from the next
 * connection. The destructor sets stopping_, wakes any held response through the condition
 * variable and the thread's polls through the pipe, and joins the thread before it closes any
 * descriptor.
 */
#include "support/http_test_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace pellamy::test {

namespace {

// Loops over partial sends and retries an interrupted one. MSG_NOSIGNAL makes a write to a peer
// that has gone away fail with false instead of raising SIGPIPE in the test process. A send of
// zero bytes also counts as failure.
bool sendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

bool sendAll(int fd, const std::string& text) {
    return sendAll(fd, text.data(), text.size());
}

// With the length announced, the header is the status line plus three lines, the count in
// kOkHeaderLines. Without it, the client can find the body's end only at the close.
std::string okHeader(std::uint64_t length, bool announce = true) {
    return "HTTP/1.0 200 OK\r\n"
           "Content-Type: application/octet-stream\r\n" +
           (announce ? "Content-Length: " + std::to_string(length) + "\r\n" : std::string()) +
           "Server: pellamy-test\r\n"
           "\r\n";
}

// A socket listening on a free loopback port, with the port it got; throws, naming `who`.
int loopbackListener(int backlog, const char* who, sockaddr_in& address) {
    // The zeroed address has port 0, so bind lets the system pick a free port; getsockname then
    // writes the chosen port back into `address`.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(fd, backlog) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // errno is saved first because close() could overwrite it before strerror reads it.
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        throw std::runtime_error(std::string(who) + ": " + std::strerror(error));
    }
    return fd;
}

} // namespace

HttpTestServer::HttpTestServer() {
    sockaddr_in address{};
    listener_ = loopbackListener(8, "test HTTP server", address);
    // The pipe's read end is polled next to the listener and each client socket, so a byte written
    // by the destructor interrupts any of those waits.
    if (::pipe2(wake_, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("test HTTP server: ") + std::strerror(errno));
    port_ = ntohs(address.sin_port);
    // The thread starts last, once listener_, wake_ and port_ are set, because run() reads them.
    thread_ = std::thread([this] { run(); });
}

HttpTestServer::~HttpTestServer() {
    {
        std::lock_guard lock(mutex_);
        // stopping_ is set under the mutex so that holdUntilReleased, which tests it under the
        // same lock, cannot miss it between its checks.
        stopping_ = true;
    }
    released_.notify_all();
    const char byte = 0;
    // The byte is never read back, so the pipe stays readable and every later poll in run() or
    // answer() also sees the stop.
    [[maybe_unused]] ssize_t ignored = ::write(wake_[1], &byte, 1);
    // The join comes before the closes so the thread never polls a descriptor that is already
    // closed.
    thread_.join();
    ::close(listener_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

std::string HttpTestServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

// The settings are read by the next answer(). A connection that is already being answered keeps
// the copy it took.
void HttpTestServer::serveBody(std::string body, bool announceLength) {
    std::lock_guard lock(mutex_);
    mode_ = Mode::Body;
    announce_ = announceLength;
    body_ = std::move(body);
}

void HttpTestServer::serveNotFound() {
    std::lock_guard lock(mutex_);
    mode_ = Mode::NotFound;
}

void HttpTestServer::serveRaw(std::string response) {
    std::lock_guard lock(mutex_);
    mode_ = Mode::Raw;
    body_ = std::move(response);
}

// The flag is cleared so that a release() from an earlier hold does not free this one at once.
void HttpTestServer::serveHeld(std::string body, std::size_t before) {
    std::lock_guard lock(mutex_);
    mode_ = Mode::Held;
    body_ = std::move(body);
    before_ = before;
    releasedFlag_ = false;
}

void HttpTestServer::serveCut(std::string body, std::size_t before) {
    std::lock_guard lock(mutex_);
    mode_ = Mode::Cut;
    body_ = std::move(body);
    before_ = before;
}

void HttpTestServer::serveGenerated(std::uint64_t size) {
    std::lock_guard lock(mutex_);
    mode_ = Mode::Generated;
    generated_ = size;
}

void HttpTestServer::serveRedirect(std::string location, std::string body) {
    std::lock_guard lock(mutex_);
    mode_ = Mode::Redirect;
    location_ = std::move(location);
    body_ = std::move(body);
    // Only the first request answered after this takes the 302, because answer() clears the flag
    // under the same lock.
    redirectPending_ = true;
}

void HttpTestServer::serveSilent() {
    std::lock_guard lock(mutex_);
    mode_ = Mode::Silent;
    releasedFlag_ = false;
}

void HttpTestServer::serveTrickle(std::string body, int intervalMs) {
    std::lock_guard lock(mutex_);
    mode_ = Mode::Trickle;
    body_ = std::move(body);
    intervalMs_ = intervalMs;
}

int HttpTestServer::connections() const {
    std::lock_guard lock(mutex_);
    return connections_;
}

void HttpTestServer::release() {
    {
        std::lock_guard lock(mutex_);
        releasedFlag_ = true;
    }
    released_.notify_all();
}

std::vector<std::string> HttpTestServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void HttpTestServer::run() {
    for (;;) {
        // The poll waits with no timeout; the wake end is checked before the listener, so a stop
        // wins even when a connection is waiting.
        pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        // Any poll failure other than an interruption ends the thread.
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        if (fds[1].revents)
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        {
            std::lock_guard lock(mutex_);
            ++connections_;
        }
        // Connections are answered one after another on this thread, so a second client waits in
        // the listen queue (backlog 8) until this one is closed.
        answer(fd);
        ::close(fd);
    }
}

void HttpTestServer::answer(int fd) {
    // The request header, up to its blank line (bounded, and given up on a stop).
    std::string request;
    // The header is read until its blank line or 64 KiB. Each wait lasts at most 5 s, and a
    // timeout, an error, the peer closing or a stop ends the connection without recording a
    // request.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(fds, 2, 5000) <= 0 || fds[1].revents)
            return;
        char buffer[4096];
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            return;
        request.append(buffer, static_cast<std::size_t>(got));
    }
    Mode mode;
    std::string body;
    std::size_t before;
    bool announce;
    std::uint64_t generated;
    std::string location;
    bool redirect;
    int interval;
    {
        std::lock_guard lock(mutex_);
        // Only the part before the blank line is kept. A header cut off at the 64 KiB bound has
        // none, so find gives npos and substr keeps all of it.
        requests_.push_back(request.substr(0, request.find("\r\n\r\n")));
        mode = mode_;
        body = body_;
        before = before_;
        announce = announce_;
        generated = generated_;
        location = location_;
        redirect = redirectPending_;
        // The pending redirect is used up by the first request that reaches this point, whatever
        // the mode is.
        redirectPending_ = false;
        interval = intervalMs_;
    }
    switch (mode) {
    case Mode::Body:
        sendAll(fd, okHeader(body.size(), announce) + body);
        break;
    case Mode::NotFound:
        sendAll(fd, "HTTP/1.0 404 Not Found\r\nContent-Type: text/plain\r\n"
                    "Content-Length: 9\r\n\r\nNot Found");
        break;
    case Mode::Raw:
        sendAll(fd, body);
        break;
    case Mode::Held:
        // The rest of the body follows only after release(); a stop or a client hanging up leaves
        // it unsent.
        if (sendAll(fd, okHeader(body.size()) + body.substr(0, before)) && holdUntilReleased(fd))
            sendAll(fd, body.substr(before));
        break;
    case Mode::Redirect:
        if (redirect)
            sendAll(fd, "HTTP/1.0 302 Found\r\nLocation: " + location +
                            "\r\nContent-Length: 5\r\n\r\nmoved");
        else
            sendAll(fd, okHeader(body.size()) + body);
        break;
    case Mode::Silent:
        holdUntilReleased(fd);
        break;
    case Mode::Trickle:
        if (!sendAll(fd, okHeader(body.size())))
            break;
        // Each byte waits `interval` first, so 5 bytes at 20 ms take about 100 ms after the
        // header. stopping_ is checked per byte so the destructor's join does not wait for the
        // whole body.
        for (char c : body) {
            std::this_thread::sleep_for(std::chrono::milliseconds(interval));
            {
                std::lock_guard lock(mutex_);
                if (stopping_)
                    break;
            }
            if (!sendAll(fd, &c, 1))
                break;
        }
        break;
    case Mode::Cut:
        sendAll(fd, okHeader(body.size()) + body.substr(0, before));
        ::shutdown(fd, SHUT_RDWR);
        break;
    case Mode::Generated: {
        if (!sendAll(fd, okHeader(generated)))
            break;
        // A 262144-byte chunk repeating a to z is built once per connection and sent over and
        // over: 600000 bytes go out as 262144, 262144 and 75712.
        std::string chunk(256 * 1024, '\0');
        for (std::size_t i = 0; i < chunk.size(); ++i)
            chunk[i] = static_cast<char>('a' + i % 26);
        for (std::uint64_t left = generated; left > 0;) {
            const std::size_t piece =
                static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk.size()));
            if (!sendAll(fd, chunk.data(), piece))
                break;
            left -= piece;
        }
        break;
    }
    }
}

bool HttpTestServer::holdUntilReleased(int fd) {
    std::unique_lock lock(mutex_);
    bool gone = false;
    // A client hanging up does not signal the condition variable, so the wait times out every 20
    // ms to check the socket again.
    while (!releasedFlag_ && !stopping_ && !gone) {
        released_.wait_for(lock, std::chrono::milliseconds(20));
        pollfd peer{fd, POLLRDHUP, 0};
        // A zero-timeout poll only tests the socket. POLLRDHUP reports that the peer shut its side
        // down, and POLLHUP or POLLERR are reported without being asked for. Data waiting to be
        // read is not requested, so it does not count.
        gone = ::poll(&peer, 1, 0) > 0;
    }
    // A stop or a hangup gives false even if release() also came.
    return releasedFlag_ && !stopping_ && !gone;
}

UnansweredPort::UnansweredPort() {
    sockaddr_in address{};
    // The backlog of 0 keeps the queue as small as the system allows, so the two connections below
    // fill it.
    listener_ = loopbackListener(0, "unanswered port", address);
    const socklen_t length = sizeof address;
    port_ = ntohs(address.sin_port);
    // Connections that are never accepted fill the queue; the system then drops every
    // further attempt to connect unanswered, and the client's connect waits.
    for (int i = 0; i < 2; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            throw std::runtime_error(std::string("unanswered port: ") + std::strerror(errno));
        queued_.push_back(fd);
        // A nonblocking connect reports EINPROGRESS while the handshake is still pending, which is
        // expected here.
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 &&
            errno != EINPROGRESS)
            throw std::runtime_error(std::string("unanswered port: ") + std::strerror(errno));
    }
    // The first is taken into the queue at once; wait until it is.
    pollfd first{queued_[0], POLLOUT, 0};
    ::poll(&first, 1, 2000);
}

UnansweredPort::~UnansweredPort() {
    // Closing the queued sockets before the listener lets the system drop the connections that
    // were never accepted.
    for (int fd : queued_)
        ::close(fd);
    ::close(listener_);
}

} // namespace pellamy::test
