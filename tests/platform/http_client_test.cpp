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

// Builds a body whose byte i is i*7 mod 251, so zero bytes occur (byte 0 is 0) and the pattern
// repeats only every 251 bytes; a piece lost or written twice shifts the bytes after it, which the
// whole-body comparisons catch unless the shift is a multiple of 251. For example, byte 36 is 252
// mod 251 = 1.
std::string bodyOf(std::size_t size) {
    std::string body(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        body[i] = static_cast<char>(i * 7 % 251);
    return body;
}

// Runs one request into a fresh buffer; the failure, if any, is returned.
struct Request {
    // The client under test writes the document into buffer, and the handlers below fill events,
    // so a test can check both what arrived and in what order the signals came.
    HttpClient client;
    QBuffer buffer;
    std::vector<std::string> events;

    Request() {
        // Opened write-only before any request because the client is handed this device as the
        // place the document goes.
        buffer.open(QIODevice::WriteOnly);
        client.setRcvdStream(&buffer);
        QObject::connect(&client, &HttpClient::OnHeaderData, [this](const QByteArray& line) {
            events.push_back("header " + line.toStdString());
        });
        QObject::connect(&client, &HttpClient::OnDocBegin, [this] { events.push_back("begin"); });
        // Each piece records its own size and RcvdCount read inside the handler, so a test can
        // check that the count already includes the piece being reported.
        QObject::connect(&client, &HttpClient::OnDocData, [this](const QByteArray& piece) {
            events.push_back("data " + std::to_string(piece.size()) + " " +
                             std::to_string(client.RcvdCount()));
        });
    }

    // Get reports failure by throwing HttpError; catching it here lets a test run many cases
    // through one client and inspect status and reason of each.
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

// Runs `action` once after `ms`, unless stopped first: a test's way out should the code
// under test wait for ever.
class Deadline {
public:
    // Destroying the Deadline destroys the timer, which cancels it, so a deadline made inside a
    // loop body cannot fire into a later case.
    Deadline(int ms, std::function<void()> action) {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, std::move(action));
        timer_.start(ms);
    }

private:
    QTimer timer_;
};

// Points http_proxy at a dead address for the object's lifetime, then puts back the exact earlier
// state.
class ProxyInEnvironment {
public:
    // A proxy nobody listens at: a client that used it would fail to connect.
    ProxyInEnvironment() : saved_(qgetenv("http_proxy")) {
        qputenv("http_proxy", "http://127.0.0.1:9");
    }
    ~ProxyInEnvironment() {
        // qgetenv gives a null array when the variable was unset, so the variable is removed again
        // rather than being left set to an empty value.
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
    // With http_proxy pointing at a dead port, the request can only succeed if the client connects
    // to the server directly.
    ProxyInEnvironment proxy;

    Request run;
    // These three settings are checked word for word in the request line and headers the server
    // received, below.
    run.client.settings().requestVersion = "1.0";
    run.client.settings().agent = "Mozilla/3.0 (compatible)";
    run.client.settings().accept = "image/gif, */*";
    const auto failure = run.get(server.url("/lobby/orbsetup.exe"));
    // The streamed message is built only when the assertion fails, so failure is dereferenced only
    // when it holds an error.
    ASSERT_FALSE(failure) << failure->what();

    EXPECT_EQ(run.buffer.data().toStdString(), body);
    EXPECT_EQ(run.client.RcvdCount(), static_cast<std::int64_t>(body.size()));
    EXPECT_EQ(run.client.StatusCode(), 200);

    // One event per header line, then one begin, then pieces with a running total that
    // ends at the body's size.
    const std::vector<std::string> headers(run.events.begin(), run.events.begin() + 4);
    // The server's header lines come through one per event, without their line endings, in the
    // order sent.
    EXPECT_EQ(headers, (std::vector<std::string>{
                           "header HTTP/1.0 200 OK",
                           "header Content-Type: application/octet-stream",
                           "header Content-Length: 300000",
                           "header Server: pellamy-test",
                       }));
    // Four headers and the begin event take five places, so more than five means at least one data
    // event came.
    ASSERT_GT(run.events.size(), 5u);
    EXPECT_EQ(run.events[4], "begin");
    std::int64_t total = 0;
    for (std::size_t i = 5; i < run.events.size(); ++i) {
        std::int64_t piece = 0;
        std::int64_t count = 0;
        ASSERT_EQ(std::sscanf(run.events[i].c_str(), "data %ld %ld", &piece, &count), 2)
            << run.events[i];
        total += piece;
        // Since the count is read after the piece is counted, pieces of 16384 and 16384 must show
        // counts 16384 and 32768.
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
    // The server made in the inner block is destroyed at its end, so its port is left with nobody
    // listening and the refused case connects to it.
    std::uint16_t closedPort = 0;
    {
        test::HttpTestServer gone;
        closedPort = gone.port();
    }
    // A limit of 0 means no size limit, as the final request shows; a status of 0 means the
    // failure came before or without an HTTP status the client reports.
    struct Case {
        const char* name;
        std::function<void()> serve;
        std::string url;
        std::int64_t limit;
        int status;
        std::string reason; // empty: any text
    };
    // The expected reason for the 500 case is its text with the two control bytes removed and the
    // printable rest kept.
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
             // Each filler line is 62 bytes, so about 3226 of them pass 200000 bytes before the
             // blank line that would end the header.
             std::string header = "HTTP/1.0 200 OK\r\n";
             while (header.size() < 200000)
                 header += "X-Filler: " + std::string(50, 'x') + "\r\n";
             server.serveRaw(header + "\r\nbody");
         },
         server.url("/x"), 0, 0, "The response header is too large"},
        {"a redirect with a page of its own without end",
         [&] {
             // The redirect names a target, but its own page of 200000 bytes is too large, so the
             // client must fail before following.
             server.serveRaw("HTTP/1.0 302 Found\r\nLocation: /y\r\n\r\n" +
                             std::string(200000, 'x'));
         },
         server.url("/x"), 0, 0, "The redirect's own page is too large"},
        {"cut mid-body", [&] { server.serveCut(body, 20000); }, server.url("/x"), 0, 0, ""},
        {"refused", [] {}, "http://127.0.0.1:" + std::to_string(closedPort) + "/x", 0, 0, ""},
        {"reserved name", [] {}, "http://lobby.orbeck.invalid/lobby/orbsetup.exe", 0, 0,
         "Could not resolve host"},
        {"over the limit, length announced", [&] { server.serveBody(body); }, server.url("/x"),
         1000, 0, ""},
        {"over the limit, length not announced", [&] { server.serveBody(body, false); },
         server.url("/x"), 30000, 0, ""},
    };
    // One client and buffer serve all cases, so each failure must leave the client able to start
    // the next request.
    Request run;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.serve();
        run.buffer.buffer().clear();
        // Clearing the bytes alone leaves the write position at the old end; seeking to 0 makes
        // the next write start at the beginning.
        run.buffer.seek(0);
        run.client.settings().maxBodySize = c.limit;
        const auto failure = run.get(c.url);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->status(), c.status);
        if (!c.reason.empty()) {
            EXPECT_EQ(failure->reason(), c.reason);
        }
        EXPECT_FALSE(failure->reason().empty());
        // busy is checked after every kind of failure, since a client left busy could not serve
        // the next request.
        EXPECT_FALSE(run.client.busy());
        if (c.limit > 0) {
            EXPECT_LE(run.buffer.size(), c.limit);
        }
        // An HTTP error page, including the 302 without a Location, must not be written into the
        // document buffer.
        if (c.status >= 300) {
            EXPECT_EQ(run.buffer.size(), 0) << "an error page is not the document";
        }
    }
    server.serveBody(body);
    run.buffer.buffer().clear();
    run.buffer.seek(0);
    run.client.settings().maxBodySize = 0;
    // After every failure above, the same client still fetches a whole body with no limit.
    EXPECT_FALSE(run.get(server.url("/x")));
    EXPECT_EQ(run.buffer.data().toStdString(), body);
}

// A web server's answer may send the client on, but only to a web server: over plain HTTP
// still, to port 80, 443 or the lobby server's own port, and never to the game's ports,
// where a table or the lobby would take the request for one of their own.
TEST(HttpRedirects, OnlyTheSameSchemeToAWebPortOrTheServersOwnButNeverTheGames) {
    // The lobby runs on 8080, so 8080 counts as the server's own port for every redirect from it.
    const std::string lobby = "http://lobby.example:8080/lobby/orbsetup.exe";
    struct Case {
        std::string from;
        std::string to;
        bool followed;
    };
    // Scheme and host are compared without regard to case; any other scheme, a missing or
    // unparsable target, and ports outside 80, 443 and the origin's own are refused.
    const Case cases[] = {
        {lobby, "http://cdn.example/orbsetup.exe", true},
        {lobby, "http://cdn.example:80/orbsetup.exe", true},
        {lobby, "http://cdn.example:443/orbsetup.exe", true},
        {lobby, "http://mirror.example:8080/orbsetup.exe", true},
        {lobby, "HTTP://LOBBY.EXAMPLE:8080/other", true},
        {lobby, "http://lobby.example:8081/orbsetup.exe", false},
        {lobby, "http://lobby.example:22/", false},
        {lobby, "http://127.0.0.1:7772/", false},
        {lobby, "http://192.168.1.5:9001/", false},
        {lobby, "https://lobby.example/orbsetup.exe", false},
        {lobby, "https://lobby.example:8080/orbsetup.exe", false},
        {lobby, "ftp://lobby.example:80/orbsetup.exe", false},
        {lobby, "file:///etc/passwd", false},
        {lobby, "gopher://lobby.example:8080/", false},
        {lobby, "not an address", false},
        {lobby, "", false},
        {"http://lobby.example/x", "http://lobby.example:8080/x", false},
        {"http://lobby.example/x", "http://other.example/y", true},
        // A server set up on a game's port still sends nobody there.
        {"http://lobby.example:7772/x", "http://lobby.example:7772/y", false},
        {"http://lobby.example:9001/x", "http://lobby.example/y", true},
    };
    // redirectAllowed is a pure check on the two addresses, so these cases need no server.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from + " -> " + c.to);
        EXPECT_EQ(redirectAllowed(c.from, c.to), c.followed);
    }
}

TEST(HttpClient, ARedirectIsFollowedOnlyWhereItMayGo) {
    test::HttpTestServer server;
    test::HttpTestServer elsewhere;
    const std::string body = bodyOf(20000);
    elsewhere.serveBody(body);
    // Ports are random per server, so expected refusal texts are built from them.
    const std::string port = std::to_string(server.port());
    const std::string elsewherePort = std::to_string(elsewhere.port());
    struct Case {
        const char* name;
        std::string location;
        std::string refusal; // empty: followed to the body
        std::string secondRequest;
    };
    const Case cases[] = {
        {"the same server, another path", server.url("/mirror/orbsetup.exe"), "",
         "GET /mirror/orbsetup.exe "},
        {"a path alone", "/moved/orbsetup.exe", "", "GET /moved/orbsetup.exe "},
        {"another port", elsewhere.url("/lobby/orbsetup.exe"),
         "A redirect to http port " + elsewherePort + " is not followed", ""},
        {"a table's port", "http://127.0.0.1:7772/lobby/orbsetup.exe",
         "A redirect to http port 7772 is not followed", ""},
        {"the lobby link's port", "http://127.0.0.1:9001/",
         "A redirect to http port 9001 is not followed", ""},
        {"another scheme", "https://127.0.0.1:" + port + "/lobby/orbsetup.exe",
         "A redirect to https port " + port + " is not followed", ""},
    };
    Request run;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The server answers the first request with a redirect to c.location and, where the
        // redirect is followed, provides the body.
        server.serveRedirect(c.location, body);
        // The server keeps every request it has seen, so counts are compared with the number
        // before this case.
        const std::size_t before = server.requests().size();
        run.buffer.buffer().clear();
        run.buffer.seek(0);
        run.events.clear();
        const auto failure = run.get(server.url("/lobby/orbsetup.exe"));
        const std::vector<std::string> requests = server.requests();
        if (c.refusal.empty()) {
            ASSERT_FALSE(failure) << failure->what();
            EXPECT_EQ(run.buffer.data().toStdString(), body)
                << "the redirect's own body is not kept";
            // A followed redirect makes exactly two requests to this server: the original and the
            // one to the new path.
            ASSERT_EQ(requests.size(), before + 2);
            EXPECT_EQ(requests.back().rfind(c.secondRequest, 0), 0u) << requests.back();
            // The redirect's own status line is still reported as a header event before the final
            // document's.
            EXPECT_EQ(run.events.front(), "header HTTP/1.0 302 Found");
        } else {
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->status(), 0);
            EXPECT_EQ(failure->reason(), c.refusal);
            // A refused redirect sends no second request, to this server or anywhere.
            EXPECT_EQ(requests.size(), before + 1);
            EXPECT_EQ(run.buffer.size(), 0);
        }
    }
    EXPECT_EQ(elsewhere.connections(), 0) << "a refused redirect knocks nowhere";

    // A server that sends the client round in circles is left after a few turns.
    server.serveRaw("HTTP/1.0 302 Found\r\nLocation: /again\r\n\r\n");
    const int before = server.connections();
    const auto circles = run.get(server.url("/lobby/orbsetup.exe"));
    ASSERT_TRUE(circles);
    EXPECT_EQ(circles->reason(), "Too many redirects");
    // Every request returns to /again, so the server sees the first connection plus one per
    // followed redirect until the client stops.
    EXPECT_EQ(server.connections() - before, 1 + kMaxRedirects);
}

// A connection that is never made, a server that answers nothing or stops in the middle
// end the request; a server that sends little but keeps sending does not. The limits are
// shortened here; the program waits 15 s for a connection and 60 s for a silent server.
TEST(HttpClient, GivesUpOnAConnectionNotMadeAndOnASilentServerButNotOnASlowOne) {
    // The defaults are checked here because the cases below shorten both limits.
    EXPECT_EQ(HttpSettings{}.connectTimeoutMs, 15000);
    EXPECT_EQ(HttpSettings{}.silenceTimeoutMs, 60000);

    test::UnansweredPort unanswered;
    test::HttpTestServer server;
    const std::string body = bodyOf(5000);
    struct Case {
        const char* name;
        std::function<void()> serve;
        std::string url;
        int silenceMs;
        std::string reason; // empty: the body arrives
    };
    const Case cases[] = {
        {"a connection never made", [] {},
         "http://127.0.0.1:" + std::to_string(unanswered.port()) + "/x", 5000,
         "No connection to the server within 300 ms"},
        {"silent from the start", [&] { server.serveSilent(); }, server.url("/x"), 300,
         "The server sent nothing for 300 ms"},
        {"silent in the middle of the body", [&] { server.serveHeld(body, 1000); },
         server.url("/x"), 300, "The server sent nothing for 300 ms"},
        {"slow but never silent for long", [&] { server.serveTrickle(body.substr(0, 20), 50); },
         server.url("/x"), 300, ""},
    };
    Request run;
    // A connection on loopback is made at once, unless nobody answers.
    run.client.settings().connectTimeoutMs = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.serve();
        run.client.settings().silenceTimeoutMs = c.silenceMs;
        run.buffer.buffer().clear();
        run.buffer.seek(0);
        // Should a limit not hold, the request is stopped here and the checks below fail.
        Deadline deadline(20000, [&] { run.client.Abort(); });
        const auto failure = run.get(c.url);
        // Releases anything the server is still holding back before the next case is served.
        server.release();
        if (c.reason.empty()) {
            EXPECT_FALSE(failure) << failure->what();
            EXPECT_EQ(run.buffer.data().toStdString(), body.substr(0, 20));
        } else {
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->status(), 0);
            EXPECT_EQ(failure->reason(), c.reason);
        }
        EXPECT_FALSE(run.client.busy());
    }
}

TEST(HttpClient, AbortStopsAHeldBodyWhetherClickedOrCalledFromAnEvent) {
    // Abort is tried both directly inside the data handler and queued to the event loop from it;
    // both must end the same way.
    for (const bool fromEvent : {false, true}) {
        SCOPED_TRACE(fromEvent ? "inside OnDocData" : "from the event loop");
        test::HttpTestServer server;
        // The body is held back after a first part, so Abort comes while the download is still in
        // progress.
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
        // Fewer than 40000 bytes counted shows the request stopped early rather than completing.
        EXPECT_LT(run.client.RcvdCount(), 40000);
        EXPECT_FALSE(run.client.busy());
    }
}

// Get is started from inside the application's event loop, and the window is closed while the body
// arrives.
TEST(HttpClient, TheProgramClosingDuringAGetStopsIt) {
    test::HttpTestServer server;
    server.serveHeld(bodyOf(40000), 1000);
    QWidget window;
    window.show();
    Request run;
    std::optional<HttpError> failure;
    bool returned = false;
    // Closing is queued, not done inside the handler, so the close reaches the client from the
    // event loop during Get.
    QObject::connect(&run.client, &HttpClient::OnDocData, &window,
                     [&] { QTimer::singleShot(0, &window, [&] { window.close(); }); });
    // Should the close not stop it, the body completes and the check below fails.
    QTimer::singleShot(20000, [&] { server.release(); });
    QTimer::singleShot(0, [&] {
        failure = run.get(server.url("/x"));
        returned = true;
    });
    // Closing the only window ends exec by Qt's default quit-on-last-window rule; returned shows
    // Get came back before that.
    QApplication::exec();
    ASSERT_TRUE(returned);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->reason(), "Request stopped");
}

} // namespace
} // namespace pellamy::platform
