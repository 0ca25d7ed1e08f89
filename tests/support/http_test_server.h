#pragma once
// A small HTTP server on 127.0.0.1 (an ephemeral port) for tests and benchmarks. It runs
// on its own thread with blocking sockets, so it answers whatever the client's event
// loop is doing. One connection at a time, one response per connection (HTTP/1.0).
//
// What it answers is set per server: a body, a 404, a body held after its first bytes
// until release(), a connection cut in the middle of a body, a generated body of any
// size, a redirect, silence, or a body sent a byte at a time. Every request's header is
// kept for the test to read, and every connection is counted.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pellamy::test {

class HttpTestServer {
public:
    // The header lines of a 200 response (status line included); a client that reports
    // one event per header line reports this many.
    static constexpr int kOkHeaderLines = 4;

    HttpTestServer();
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    std::uint16_t port() const { return port_; }
    std::string url(const std::string& path) const;

    // Without the length announced, the body ends where the connection does.
    void serveBody(std::string body, bool announceLength = true);
    void serveNotFound();
    // Sends exactly these bytes and closes.
    void serveRaw(std::string response);
    // Sends the header and the first `before` bytes, then waits for release() (or for
    // the client to hang up).
    void serveHeld(std::string body, std::size_t before);
    // Announces the whole body, sends `before` bytes of it and closes the connection.
    void serveCut(std::string body, std::size_t before);
    // A body of `size` bytes made up as it is sent.
    void serveGenerated(std::uint64_t size);
    // Answers the next request with a 302 to `location` (with a small body of its own),
    // and every later one with `body`.
    void serveRedirect(std::string location, std::string body);
    // Reads the request and sends nothing at all, until release() or the client hangs up.
    void serveSilent();
    // Sends the header, then the body one byte every `intervalMs`.
    void serveTrickle(std::string body, int intervalMs);
    void release();

    std::vector<std::string> requests() const;
    // Connections accepted so far, whether or not a request came.
    int connections() const;

private:
    enum class Mode { Body, NotFound, Raw, Held, Cut, Generated, Redirect, Silent, Trickle };
    // Waits until release(), a stop or the client hanging up; true for release().
    bool holdUntilReleased(int fd);
    void run();
    void answer(int fd);

    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool releasedFlag_ = false;
    bool stopping_ = false;
    Mode mode_ = Mode::NotFound;
    std::string body_;
    std::size_t before_ = 0;
    bool announce_ = true;
    std::uint64_t generated_ = 0;
    std::string location_;
    bool redirectPending_ = false;
    int intervalMs_ = 0;
    int connections_ = 0;
    std::vector<std::string> requests_;
};

// A port on 127.0.0.1 that nobody answers: its listener's queue is full, so a connection
// to it is never made, however long the client waits.
class UnansweredPort {
public:
    UnansweredPort();
    ~UnansweredPort();
    UnansweredPort(const UnansweredPort&) = delete;
    UnansweredPort& operator=(const UnansweredPort&) = delete;

    std::uint16_t port() const { return port_; }

private:
    int listener_ = -1;
    std::vector<int> queued_;
    std::uint16_t port_ = 0;
};

} // namespace pellamy::test
