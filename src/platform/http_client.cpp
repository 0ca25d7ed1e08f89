#include "platform/http_client.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QIODevice>
#include <QSocketNotifier>
#include <QTimer>

#include "platform/curl_library.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>

namespace pellamy::platform {

namespace {

// libcurl's entries; only reached once prepare() has opened the library, or after a
// check that it is open.
const CurlLibrary& curl() {
    return *curlLibrary();
}

CURLM* multiOf(void* p) {
    return static_cast<CURLM*>(p);
}
CURL* easyOf(void* p) {
    return static_cast<CURL*>(p);
}

// All the header lines of one request, redirects included.
constexpr std::size_t kMaxHeaderBytes = 64 * 1024;

// Names under ".invalid" never resolve; they are answered here, without asking a name
// server on the network.
bool reservedInvalidHost(const std::string& url) {
    CURLU* parsed = curl().url();
    bool invalid = false;
    if (curl().url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* host = nullptr;
        if (curl().url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK && host) {
            std::string name(host);
            while (!name.empty() && name.back() == '.')
                name.pop_back();
            for (char& c : name)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            invalid = name == "invalid" ||
                      (name.size() > 8 && name.compare(name.size() - 8, 8, ".invalid") == 0);
        }
        curl().free(host);
    }
    curl().url_cleanup(parsed);
    return invalid;
}

// The scheme and the port (the scheme's own when none is named) of a URL.
struct UrlTarget {
    bool valid = false;
    std::string scheme;
    long port = 0;
};

UrlTarget target(const std::string& url) {
    UrlTarget out;
    if (!curlLibrary())
        return out;
    CURLU* parsed = curl().url();
    char* scheme = nullptr;
    char* port = nullptr;
    if (curl().url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl().url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl().url_get(parsed, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK && scheme &&
        port) {
        out.scheme = scheme;
        for (char& c : out.scheme)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        out.port = std::strtol(port, nullptr, 10);
        out.valid = out.port > 0;
    }
    curl().free(scheme);
    curl().free(port);
    curl().url_cleanup(parsed);
    return out;
}

QString durationText(int ms) {
    return ms % 1000 == 0 ? QString("%1 s").arg(ms / 1000) : QString("%1 ms").arg(ms);
}

} // namespace

bool redirectAllowed(const std::string& from, const std::string& to) {
    const UrlTarget origin = target(from);
    const UrlTarget next = target(to);
    if (!origin.valid || !next.valid || next.scheme != origin.scheme)
        return false;
    if (std::find(std::begin(kGamePorts), std::end(kGamePorts), next.port) != std::end(kGamePorts))
        return false;
    return next.port == 80 || next.port == 443 || next.port == origin.port;
}

HttpError::HttpError(int status, std::string reason)
    : std::runtime_error(status > 0 ? std::to_string(status) + " " + reason : reason),
      status_(status), reason_(std::move(reason)) {}

HttpClient::HttpClient(QObject* parent) : QObject(parent) {
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
    silence_ = new QTimer(this);
    silence_->setSingleShot(true);
    connect(silence_, &QTimer::timeout, this, [this] {
        if (!busy_ || done_)
            return;
        localFailure_ =
            "The server sent nothing for " + durationText(settings_.silenceTimeoutMs).toStdString();
        finish(CURLE_OPERATION_TIMEDOUT);
    });
}

HttpClient::~HttpClient() {
    for (const Watch& w : std::as_const(watches_)) {
        delete w.read;
        delete w.write;
    }
    // Without a first request libcurl was never opened, and nothing of it is held.
    if (!multi_)
        return;
    if (easy_) {
        curl().multi_remove_handle(multiOf(multi_), easyOf(easy_));
        curl().easy_cleanup(easyOf(easy_));
    }
    curl().slist_free_all(static_cast<curl_slist*>(headers_));
    curl().multi_cleanup(multiOf(multi_));
}

void HttpClient::prepare() {
    if (multi_)
        return;
    if (!curlLibrary())
        throw HttpError(0, "The HTTP library could not be loaded (" + curlLibraryProblem() + ")");
    multi_ = curl().multi_init();
    curl().multi_setopt(multiOf(multi_), CURLMOPT_SOCKETFUNCTION, &HttpClient::socketCallback);
    curl().multi_setopt(multiOf(multi_), CURLMOPT_SOCKETDATA, this);
    curl().multi_setopt(multiOf(multi_), CURLMOPT_TIMERFUNCTION, &HttpClient::timerCallback);
    curl().multi_setopt(multiOf(multi_), CURLMOPT_TIMERDATA, this);
}

void HttpClient::configure() {
    CURL* e = easyOf(easy_);
    curl().easy_setopt(e, CURLOPT_URL, settings_.url.c_str());
    curl().easy_setopt(e, CURLOPT_HTTP_VERSION,
                       static_cast<long>(settings_.requestVersion == "1.0"
                                             ? CURL_HTTP_VERSION_1_0
                                             : CURL_HTTP_VERSION_1_1));
    curl().easy_setopt(e, CURLOPT_USERAGENT, settings_.agent.c_str());
    curl_slist* headers = nullptr;
    headers = curl().slist_append(headers, ("Accept: " + settings_.accept).c_str());
    if (settings_.noCache)
        headers = curl().slist_append(headers, "Pragma: no-cache");
    curl().slist_free_all(static_cast<curl_slist*>(headers_));
    headers_ = headers;
    curl().easy_setopt(e, CURLOPT_HTTPHEADER, headers);
    // An empty proxy also overrides http_proxy and friends from the environment.
    curl().easy_setopt(e, CURLOPT_PROXY, settings_.proxy.c_str());
    if (!settings_.localAddress.empty() && settings_.localAddress != "0.0.0.0")
        curl().easy_setopt(e, CURLOPT_INTERFACE, ("host!" + settings_.localAddress).c_str());
    if (settings_.maxBodySize > 0)
        curl().easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE,
                           static_cast<curl_off_t>(settings_.maxBodySize));
    // Only plain HTTP. Redirects are followed here, each checked before it is.
    curl().easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http");
    curl().easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    // A status of 400 or above ends the request before its body is stored.
    curl().easy_setopt(e, CURLOPT_FAILONERROR, 1L);
    curl().easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings_.connectTimeoutMs));
    // Every request has a connection of its own, closed with it, so no socket stays
    // watched between requests.
    curl().easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
    curl().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl().easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer_);
    curl().easy_setopt(e, CURLOPT_HEADERFUNCTION, &HttpClient::headerCallback);
    curl().easy_setopt(e, CURLOPT_HEADERDATA, this);
    curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, &HttpClient::writeCallback);
    curl().easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl().easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &HttpClient::progressCallback);
    curl().easy_setopt(e, CURLOPT_XFERINFODATA, this);
    curl().easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
}

void HttpClient::Get() {
    if (busy_)
        throw HttpError(0, "A request is already running");
    prepare();
    busy_ = true;
    done_ = false;
    stopped_ = false;
    docBegun_ = false;
    redirectBytes_ = 0;
    redirects_ = 0;
    rcvdCount_ = 0;
    headerBytes_ = 0;
    statusCode_ = 0;
    reason_.clear();
    failStatus_ = 0;
    failReason_.clear();
    localFailure_.clear();
    errorBuffer_[0] = '\0';

    struct Idle {
        HttpClient* self;
        ~Idle() { self->busy_ = false; }
    } idle{this};

    if (reservedInvalidHost(settings_.url))
        throw HttpError(0, "Could not resolve host");

    easy_ = curl().easy_init();
    configure();

    // The program going away while the request waits stops the request.
    QMetaObject::Connection quitting;
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        quitting = connect(gui, &QGuiApplication::lastWindowClosed, this, &HttpClient::Abort);
    QMetaObject::Connection aboutToQuit = connect(
        QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &HttpClient::Abort);

    silence_->start(settings_.silenceTimeoutMs);
    curl().multi_add_handle(multiOf(multi_), easyOf(easy_));
    QEventLoop loop;
    loop_ = &loop;
    if (!done_)
        loop.exec();
    loop_ = nullptr;
    disconnect(quitting);
    disconnect(aboutToQuit);
    // A loop left for another reason (the application quitting) stops the request.
    if (!done_) {
        stopped_ = true;
        finish(CURLE_ABORTED_BY_CALLBACK);
    }
    // Out of every curl callback now, the transfer can go.
    curl().multi_remove_handle(multiOf(multi_), easyOf(easy_));
    curl().easy_cleanup(easyOf(easy_));
    easy_ = nullptr;
    timer_->stop();
    silence_->stop();
    // Idle means idle: nothing stays watched once the request is over.
    for (auto it = watches_.begin(); it != watches_.end(); it = watches_.erase(it)) {
        for (QSocketNotifier* n : {it->read, it->write}) {
            if (n) {
                n->setEnabled(false);
                n->deleteLater();
            }
        }
    }
    if (!failReason_.empty() || failStatus_ != 0)
        throw HttpError(failStatus_, failReason_);
}

void HttpClient::Abort() {
    if (!busy_ || done_)
        return;
    stopped_ = true;
    // Called from inside one of curl's callbacks (a handler of OnDocData, say), the
    // transfer ends with that callback's answer; the handle itself goes when Get()
    // returns, outside every callback.
    finish(CURLE_ABORTED_BY_CALLBACK);
}

void HttpClient::finish(int curlCode) {
    if (done_)
        return;
    done_ = true;
    long status = 0;
    curl().easy_getinfo(easyOf(easy_), CURLINFO_RESPONSE_CODE, &status);
    if (status > 0)
        statusCode_ = static_cast<int>(status);
    const auto code = static_cast<CURLcode>(curlCode);
    if (stopped_) {
        failStatus_ = 0;
        failReason_ = "Request stopped";
    } else if (!localFailure_.empty()) {
        failReason_ = localFailure_;
    } else if (code == CURLE_HTTP_RETURNED_ERROR) {
        failStatus_ = statusCode_;
        failReason_ = reason_.isEmpty() ? "HTTP error" : reason_.toStdString();
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        // The only limit left to curl is the one on making the connection.
        failReason_ = "No connection to the server within " +
                      durationText(settings_.connectTimeoutMs).toStdString();
    } else if (code != CURLE_OK) {
        failReason_ = errorBuffer_[0] ? errorBuffer_ : curl().easy_strerror(code);
    } else if (statusCode_ < 200 || statusCode_ >= 300) {
        // Only a 2xx answer carries the document; a redirect that could not be followed
        // is no success either.
        failStatus_ = statusCode_;
        failReason_ = reason_.isEmpty() ? "No document" : reason_.toStdString();
    }
    if (failReason_.empty() && failStatus_ != 0)
        failReason_ = "HTTP error";
    if (loop_)
        loop_->quit();
}

int HttpClient::socketCallback(void*, int fd, int what, void* self, void*) {
    auto* client = static_cast<HttpClient*>(self);
    if (what == CURL_POLL_REMOVE)
        client->forget(fd);
    else
        client->watch(fd, what);
    return 0;
}

int HttpClient::timerCallback(void*, long timeoutMs, void* self) {
    auto* client = static_cast<HttpClient*>(self);
    if (timeoutMs < 0)
        client->timer_->stop();
    else
        client->timer_->start(static_cast<int>(std::min<long>(timeoutMs, 24L * 3600 * 1000)));
    return 0;
}

void HttpClient::watch(int fd, int what) {
    Watch& w = watches_[fd];
    const bool wantRead = what == CURL_POLL_IN || what == CURL_POLL_INOUT;
    const bool wantWrite = what == CURL_POLL_OUT || what == CURL_POLL_INOUT;
    if (wantRead && !w.read) {
        w.read = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(w.read, &QSocketNotifier::activated, this,
                [this, fd] { act(fd, CURL_CSELECT_IN); });
    }
    if (wantWrite && !w.write) {
        w.write = new QSocketNotifier(fd, QSocketNotifier::Write, this);
        connect(w.write, &QSocketNotifier::activated, this,
                [this, fd] { act(fd, CURL_CSELECT_OUT); });
    }
    if (w.read)
        w.read->setEnabled(wantRead);
    if (w.write)
        w.write->setEnabled(wantWrite);
}

void HttpClient::forget(int fd) {
    auto it = watches_.find(fd);
    if (it == watches_.end())
        return;
    // The notifier may be the one whose signal is running: disable now, delete later.
    for (QSocketNotifier* n : {it->read, it->write}) {
        if (n) {
            n->setEnabled(false);
            n->deleteLater();
        }
    }
    watches_.erase(it);
}

void HttpClient::act(int fd, int events) {
    if (!easy_)
        return;
    // Bytes (or the end) from the server, or the connection made: it is not silent.
    if (fd != CURL_SOCKET_TIMEOUT && !done_)
        silence_->start(settings_.silenceTimeoutMs);
    int running = 0;
    curl().multi_socket_action(multiOf(multi_), fd, events, &running);
    collectDone();
}

void HttpClient::collectDone() {
    int left = 0;
    while (CURLMsg* msg = curl().multi_info_read(multiOf(multi_), &left)) {
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy_ &&
            !followRedirect(msg->data.result))
            finish(msg->data.result);
    }
}

bool HttpClient::followRedirect(int curlCode) {
    if (done_ || stopped_ || !localFailure_.empty())
        return false;
    long status = 0;
    curl().easy_getinfo(easyOf(easy_), CURLINFO_RESPONSE_CODE, &status);
    if (status < 300 || status >= 400)
        return false;
    if (curlCode != CURLE_OK)
        return false;
    char* location = nullptr;
    curl().easy_getinfo(easyOf(easy_), CURLINFO_REDIRECT_URL, &location);
    if (!location)
        return false; // a redirect to nowhere: no document
    const std::string next(location);
    const UrlTarget to = target(next);
    if (!redirectAllowed(settings_.url, next)) {
        localFailure_ = to.valid ? "A redirect to " + to.scheme + " port " +
                                       std::to_string(to.port) + " is not followed"
                                 : "A redirect to an unreadable address is not followed";
        return false;
    }
    if (++redirects_ > kMaxRedirects) {
        localFailure_ = "Too many redirects";
        return false;
    }
    // Out of curl's callbacks here, so the transfer can start again at the new URL.
    curl().multi_remove_handle(multiOf(multi_), easyOf(easy_));
    curl().easy_setopt(easyOf(easy_), CURLOPT_URL, next.c_str());
    redirectBytes_ = 0;
    curl().multi_add_handle(multiOf(multi_), easyOf(easy_));
    return true;
}

std::size_t HttpClient::headerCallback(char* data, std::size_t size, std::size_t count,
                                       void* self) {
    auto* client = static_cast<HttpClient*>(self);
    if (client->stopped_)
        return 0;
    // Every header line is an event the caller acts on; a server may not send without end.
    client->headerBytes_ += size * count;
    if (client->headerBytes_ > kMaxHeaderBytes) {
        client->localFailure_ = "The response header is too large";
        return 0;
    }
    QByteArray line(data, static_cast<qsizetype>(size * count));
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    if (line.isEmpty())
        return size * count;
    if (line.startsWith("HTTP/")) {
        // "HTTP/1.0 404 Not Found": a new response begins (after a redirect, too).
        const QList<QByteArray> parts = line.split(' ');
        client->statusCode_ = parts.size() > 1 ? parts[1].toInt() : 0;
        const qsizetype reasonAt = line.indexOf(' ', line.indexOf(' ') + 1);
        // The server's words end up in messages: printable text only, and not much of it.
        QString reason =
            reasonAt > 0 ? QString::fromLatin1(line.mid(reasonAt + 1, 200)) : QString();
        reason.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
        client->reason_ = reason.trimmed();
    }
    emit client->OnHeaderData(line);
    return client->stopped_ ? 0 : size * count;
}

std::size_t HttpClient::writeCallback(char* data, std::size_t size, std::size_t count, void* self) {
    auto* client = static_cast<HttpClient*>(self);
    const std::size_t bytes = size * count;
    if (client->stopped_)
        return 0;
    // The body of a redirect is not the document; it is read to its end (curl tells
    // where a redirect leads only then), but not without end.
    long status = 0;
    curl().easy_getinfo(easyOf(client->easy_), CURLINFO_RESPONSE_CODE, &status);
    if (status >= 300 && status < 400) {
        client->redirectBytes_ += bytes;
        if (client->redirectBytes_ > kMaxHeaderBytes) {
            client->localFailure_ = "The redirect's own page is too large";
            return 0;
        }
        return bytes;
    }
    const std::int64_t limit = client->settings_.maxBodySize;
    if (limit > 0 && client->rcvdCount_ + static_cast<std::int64_t>(bytes) > limit) {
        client->localFailure_ = "The document is larger than " + std::to_string(limit) + " bytes";
        return 0;
    }
    if (!client->docBegun_) {
        client->docBegun_ = true;
        emit client->OnDocBegin();
        if (client->stopped_)
            return 0;
    }
    if (client->stream_) {
        if (client->stream_->write(data, static_cast<qint64>(bytes)) !=
            static_cast<qint64>(bytes)) {
            client->localFailure_ = client->stream_->errorString().toStdString();
            if (client->localFailure_.empty())
                client->localFailure_ = "The document could not be stored";
            return 0;
        }
    }
    client->rcvdCount_ += static_cast<std::int64_t>(bytes);
    emit client->OnDocData(QByteArray::fromRawData(data, static_cast<qsizetype>(bytes)));
    return client->stopped_ ? 0 : bytes;
}

int HttpClient::progressCallback(void* self, std::int64_t, std::int64_t, std::int64_t,
                                 std::int64_t) {
    return static_cast<HttpClient*>(self)->stopped_ ? 1 : 0;
}

} // namespace pellamy::platform
