#pragma once
// A small HTTP server on 127.0.0.1 (an ephemeral port) for tests and benchmarks. It runs
// on its own thread with blocking sockets, so it answers whatever the client's event
// loop is doing. One connection at a time, one response per connection (HTTP/1.0).
//
// What it answers is set per server: a body, a 404, a body held after its first bytes
// until release(), a connection cut in the middle of a body, or a generated body of any
// size. Every request's header is kept for the test to read.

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
    void release();

    std::vector<std::string> requests() const;

private:
    enum class Mode { Body, NotFound, Raw, Held, Cut, Generated };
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
    std::vector<std::string> requests_;
};

} // namespace pellamy::test
