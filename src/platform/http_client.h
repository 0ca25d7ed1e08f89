#pragma once
// An HTTP client for one request at a time, on libcurl's multi interface driven by the
// Qt event loop: a notifier per socket curl watches and one timer for curl's timeouts,
// so nothing polls and no thread is started. Get() blocks its caller while the event
// loop keeps running, so windows stay live and Abort() can be clicked meanwhile.
//
// A server cannot hold a request for ever: a connection not made within
// connectTimeoutMs, or a server that sends nothing for silenceTimeoutMs, ends it. Nor can
// it send the client elsewhere at will: redirects are followed only as redirectAllowed()
// says.
//
//     HttpClient http;
//     http.settings().url = "http://host/lobby/orbsetup.exe";
//     http.setRcvdStream(&file);
//     http.Get();                 // raises HttpError on a failure
//     http.setRcvdStream(nullptr);

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

class QEventLoop;
class QIODevice;
class QSocketNotifier;
class QTimer;

namespace pellamy::platform {

// Every way a request can fail: a final status of 400 or above (the status and the
// server's reason text), a failed connection, a body that could not be stored or grew
// past the limit, or a stopped request (status 0 and a reason in words for those).
class HttpError : public std::runtime_error {
public:
    HttpError(int status, std::string reason);
    int status() const { return status_; }
    const std::string& reason() const { return reason_; }

private:
    int status_;
    std::string reason_;
};

struct HttpSettings {
    std::string url;
    // "1.0" or "1.1".
    std::string requestVersion = "1.1";
    std::string agent;
    std::string accept = "*/*";
    // Asks caches on the way for a fresh copy.
    bool noCache = false;
    // "host:port" of an HTTP proxy; empty goes straight to the server, whatever the
    // environment says.
    std::string proxy;
    // The local address to send from; "0.0.0.0" or empty lets the system choose.
    std::string localAddress = "0.0.0.0";
    // Bodies longer than this fail; 0 means no limit.
    std::int64_t maxBodySize = 0;
    // A connection (the name lookup included) that takes longer fails.
    int connectTimeoutMs = 15000;
    // A server that sends nothing for this long, from the connection on, fails.
    int silenceTimeoutMs = 60000;
};

// The ports of the game itself: a table (7772) and the lobby link (9001).
inline constexpr int kGamePorts[] = {7772, 9001};
inline constexpr int kMaxRedirects = 5;

// Whether a redirect from the configured URL `from` to `to` is followed: the same scheme,
// to port 80, 443 or the port of `from`, and never to one of the game's ports, which a web
// server's answer must not make the client knock at.
bool redirectAllowed(const std::string& from, const std::string& to);

class HttpClient : public QObject {
    Q_OBJECT

public:
    explicit HttpClient(QObject* parent = nullptr);
    ~HttpClient() override;

    HttpSettings& settings() { return settings_; }
    const HttpSettings& settings() const { return settings_; }

    // Where the body goes; the caller keeps ownership and takes it back after Get().
    void setRcvdStream(QIODevice* stream) { stream_ = stream; }
    QIODevice* rcvdStream() const { return stream_; }

    // GETs the configured URL and returns when the document is complete. Events of the
    // whole program are handled while it waits. Raises HttpError on any failure; when
    // the program quits (its last window closes) during the wait, the request stops.
    void Get();
    // Stops the running request, if any; the pending Get() then raises.
    void Abort();
    bool busy() const { return busy_; }

    // Body bytes received by the running (or last) request.
    std::int64_t RcvdCount() const { return rcvdCount_; }
    // The status of the last response seen (0 before any).
    int StatusCode() const { return statusCode_; }
    const QString& ReasonPhrase() const { return reason_; }

signals:
    // Once per header line of a response (the status line included, the blank line that
    // ends the header not), without its line break.
    void OnHeaderData(const QByteArray& line);
    // Once per request, before the first body byte is written.
    void OnDocBegin();
    // For every piece of body written; RcvdCount() is the running total.
    void OnDocData(const QByteArray& piece);

private:
    struct Watch {
        QSocketNotifier* read = nullptr;
        QSocketNotifier* write = nullptr;
    };

    static int socketCallback(void* easy, int fd, int what, void* self, void* socketData);
    static int timerCallback(void* multi, long timeoutMs, void* self);
    static std::size_t headerCallback(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t writeCallback(char* data, std::size_t size, std::size_t count, void* self);
    static int progressCallback(void* self, std::int64_t, std::int64_t, std::int64_t, std::int64_t);

    void watch(int fd, int what);
    void forget(int fd);
    void act(int fd, int events);
    void collectDone();
    // A transfer that ended in a redirect to follow starts again at its new URL.
    bool followRedirect(int curlCode);
    void finish(int curlCode);
    void configure();
    // Sets up libcurl and the transfer machinery, once, before the first request.
    void prepare();

    HttpSettings settings_;
    QIODevice* stream_ = nullptr;
    void* multi_ = nullptr;
    void* easy_ = nullptr;
    void* headers_ = nullptr;
    QTimer* timer_ = nullptr;
    // Runs from the start of a request, and again from every sign of the server.
    QTimer* silence_ = nullptr;
    QHash<int, Watch> watches_;
    QEventLoop* loop_ = nullptr;

    bool busy_ = false;
    bool done_ = false;
    bool stopped_ = false;
    bool docBegun_ = false;
    // The body of the redirect being read, which is dropped.
    std::size_t redirectBytes_ = 0;
    int redirects_ = 0;
    std::int64_t rcvdCount_ = 0;
    std::size_t headerBytes_ = 0;
    int statusCode_ = 0;
    QString reason_;
    // How the request ended: an empty message is success.
    int failStatus_ = 0;
    std::string failReason_;
    // A failure found here rather than by curl: a header or body too large, a full disk.
    std::string localFailure_;
    char errorBuffer_[256] = {};
};

} // namespace pellamy::platform
