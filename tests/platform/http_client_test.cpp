// The HTTP client against a real server on loopback: what it sends, what it reports while
// a document arrives, and how every kind of failure ends.

#include "platform/http_client.h"
#include "support/http_test_server.h"

#include <QApplication>
#include <QBuffer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pellamy::platform {
namespace {

std::string bodyOf(std::size_t size) {
    std::string body(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        body[i] = static_cast<char>(i * 7 % 251);
    return body;
}

// Runs one request into a fresh buffer; the failure, if any, is returned.
struct Request {
    HttpClient client;
    QBuffer buffer;
    std::vector<std::string> events;

    Request() {
        buffer.open(QIODevice::WriteOnly);
        client.setRcvdStream(&buffer);
        QObject::connect(&client, &HttpClient::OnHeaderData, [this](const QByteArray& line) {
            events.push_back("header " + line.toStdString());
        });
        QObject::connect(&client, &HttpClient::OnDocBegin, [this] { events.push_back("begin"); });
        QObject::connect(&client, &HttpClient::OnDocData, [this](const QByteArray& piece) {
            events.push_back("data " + std::to_string(piece.size()) + " " +
                             std::to_string(client.RcvdCount()));
        });
    }

    std::optional<HttpError> get(const std::string& url) {
        client.settings().url = url;
        try {
            client.Get();
        } catch (const HttpError& e) {
            return e;
        }
        return std::nullopt;
    }
};

class ProxyInEnvironment {
public:
    // A proxy nobody listens at: a client that used it would fail to connect.
    ProxyInEnvironment() : saved_(qgetenv("http_proxy")) {
        qputenv("http_proxy", "http://127.0.0.1:9");
    }
    ~ProxyInEnvironment() {
        if (saved_.isNull())
            qunsetenv("http_proxy");
        else
            qputenv("http_proxy", saved_);
    }

private:
    QByteArray saved_;
};

TEST(HttpClient, ABodyArrivesWholeWithItsEventsInOrderAndTheRequestAsConfigured) {
    test::HttpTestServer server;
    const std::string body = bodyOf(300000);
    server.serveBody(body);
    ProxyInEnvironment proxy;

    Request run;
    run.client.settings().requestVersion = "1.0";
    run.client.settings().agent = "Mozilla/3.0 (compatible)";
    run.client.settings().accept = "image/gif, */*";
    const auto failure = run.get(server.url("/lobby/orbsetup.exe"));
    ASSERT_FALSE(failure) << failure->what();

    EXPECT_EQ(run.buffer.data().toStdString(), body);
    EXPECT_EQ(run.client.RcvdCount(), static_cast<std::int64_t>(body.size()));
    EXPECT_EQ(run.client.StatusCode(), 200);

    // One event per header line, then one begin, then pieces with a running total that
    // ends at the body's size.
    const std::vector<std::string> headers(run.events.begin(), run.events.begin() + 4);
    EXPECT_EQ(headers, (std::vector<std::string>{
                           "header HTTP/1.0 200 OK",
                           "header Content-Type: application/octet-stream",
                           "header Content-Length: 300000",
                           "header Server: pellamy-test",
                       }));
    ASSERT_GT(run.events.size(), 5u);
    EXPECT_EQ(run.events[4], "begin");
    std::int64_t total = 0;
    for (std::size_t i = 5; i < run.events.size(); ++i) {
        std::int64_t piece = 0;
        std::int64_t count = 0;
        ASSERT_EQ(std::sscanf(run.events[i].c_str(), "data %ld %ld", &piece, &count), 2)
            << run.events[i];
        total += piece;
        EXPECT_EQ(count, total);
    }
    EXPECT_EQ(total, static_cast<std::int64_t>(body.size()));

    const std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string& request = requests[0];
    EXPECT_EQ(request.rfind("GET /lobby/orbsetup.exe HTTP/1.0\r\n", 0), 0u) << request;
    EXPECT_NE(request.find("\r\nUser-Agent: Mozilla/3.0 (compatible)"), std::string::npos);
    EXPECT_NE(request.find("\r\nAccept: image/gif, */*"), std::string::npos);
    EXPECT_EQ(request.find("Pragma"), std::string::npos);
}

TEST(HttpClient, EveryFailureEndsInOneErrorAndTheClientServesTheNextRequest) {
    test::HttpTestServer server;
    const std::string body = bodyOf(50000);
    std::uint16_t closedPort = 0;
    {
        test::HttpTestServer gone;
        closedPort = gone.port();
    }
    struct Case {
        const char* name;
        std::function<void()> serve;
        std::string url;
        std::int64_t limit;
        int status;
        std::string reason; // empty: any text
    };
    const std::vector<Case> cases = {
        {"404", [&] { server.serveNotFound(); }, server.url("/lobby/orbsetup.exe"), 0, 404,
         "Not Found"},
        {"500 with control bytes in its reason",
         [&] { server.serveRaw("HTTP/1.0 500 Bad\x01\x1b[2J Thing\r\n\r\n"); }, server.url("/x"), 0,
         500, "Bad[2J Thing"},
        {"a redirect that leads nowhere is no document",
         [&] { server.serveRaw("HTTP/1.0 302 Found\r\nContent-Length: 4\r\n\r\nmoved"); },
         server.url("/x"), 0, 302, "Found"},
        {"a header without end",
         [&] {
             std::string header = "HTTP/1.0 200 OK\r\n";
             while (header.size() < 200000)
                 header += "X-Filler: " + std::string(50, 'x') + "\r\n";
             server.serveRaw(header + "\r\nbody");
         },
         server.url("/x"), 0, 0, "The response header is too large"},
        {"cut mid-body", [&] { server.serveCut(body, 20000); }, server.url("/x"), 0, 0, ""},
        {"refused", [] {}, "http://127.0.0.1:" + std::to_string(closedPort) + "/x", 0, 0, ""},
        {"reserved name", [] {}, "http://lobby.orbeck.invalid/lobby/orbsetup.exe", 0, 0,
         "Could not resolve host"},
        {"over the limit, length announced", [&] { server.serveBody(body); }, server.url("/x"),
         1000, 0, ""},
        {"over the limit, length not announced", [&] { server.serveBody(body, false); },
         server.url("/x"), 30000, 0, ""},
    };
    Request run;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.serve();
        run.buffer.buffer().clear();
        run.buffer.seek(0);
        run.client.settings().maxBodySize = c.limit;
        const auto failure = run.get(c.url);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->status(), c.status);
        if (!c.reason.empty()) {
            EXPECT_EQ(failure->reason(), c.reason);
        }
        EXPECT_FALSE(failure->reason().empty());
        EXPECT_FALSE(run.client.busy());
        if (c.limit > 0) {
            EXPECT_LE(run.buffer.size(), c.limit);
        }
        if (c.status >= 300) {
            EXPECT_EQ(run.buffer.size(), 0) << "an error page is not the document";
        }
    }
    server.serveBody(body);
    run.buffer.buffer().clear();
    run.buffer.seek(0);
    run.client.settings().maxBodySize = 0;
    EXPECT_FALSE(run.get(server.url("/x")));
    EXPECT_EQ(run.buffer.data().toStdString(), body);
}

TEST(HttpClient, AbortStopsAHeldBodyWhetherClickedOrCalledFromAnEvent) {
    for (const bool fromEvent : {false, true}) {
        SCOPED_TRACE(fromEvent ? "inside OnDocData" : "from the event loop");
        test::HttpTestServer server;
        server.serveHeld(bodyOf(40000), 1000);
        Request run;
        QObject::connect(&run.client, &HttpClient::OnDocData, [&] {
            if (fromEvent)
                run.client.Abort();
            else
                QTimer::singleShot(0, &run.client, [&] { run.client.Abort(); });
        });
        const auto failure = run.get(server.url("/x"));
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->status(), 0);
        EXPECT_EQ(failure->reason(), "Request stopped");
        EXPECT_LT(run.client.RcvdCount(), 40000);
        EXPECT_FALSE(run.client.busy());
    }
}

TEST(HttpClient, TheProgramClosingDuringAGetStopsIt) {
    test::HttpTestServer server;
    server.serveHeld(bodyOf(40000), 1000);
    QWidget window;
    window.show();
    Request run;
    std::optional<HttpError> failure;
    bool returned = false;
    QObject::connect(&run.client, &HttpClient::OnDocData, &window,
                     [&] { QTimer::singleShot(0, &window, [&] { window.close(); }); });
    // Should the close not stop it, the body completes and the check below fails.
    QTimer::singleShot(20000, [&] { server.release(); });
    QTimer::singleShot(0, [&] {
        failure = run.get(server.url("/x"));
        returned = true;
    });
    QApplication::exec();
    ASSERT_TRUE(returned);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->reason(), "Request stopped");
}

} // namespace
} // namespace pellamy::platform
