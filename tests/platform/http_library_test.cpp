// libcurl is opened by the first request, not with the program: a client that exists
// (as the lobby download window's does) holds nothing of it until a download starts, and
// the first request then works like any other. A library that cannot be opened is named
// in the reason. A program of its own, so no earlier test has opened the library first.

#include "platform/curl_library.h"
#include "platform/http_client.h"
#include "support/http_test_server.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <string>

namespace pellamy::platform {
namespace {

TEST(HttpLibrary, IsOpenedByTheFirstRequestWhichThenWorks) {
    ASSERT_FALSE(curlLibraryLoaded()) << "nothing in this program opens libcurl at start";
    HttpClient client;
    EXPECT_FALSE(curlLibraryLoaded()) << "a client that has sent nothing holds no libcurl";

    test::HttpTestServer server;
    const std::string body(70000, 'x');
    server.serveBody(body);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    client.setRcvdStream(&buffer);
    client.settings().url = server.url("/lobby/orbsetup.exe");
    ASSERT_NO_THROW(client.Get());
    EXPECT_TRUE(curlLibraryLoaded());
    EXPECT_EQ(buffer.data().toStdString(), body);
    EXPECT_EQ(client.StatusCode(), 200);

    // A second client shares the opened library.
    HttpClient second;
    QBuffer again;
    again.open(QIODevice::WriteOnly);
    second.setRcvdStream(&again);
    second.settings().url = server.url("/lobby/orbsetup.exe");
    ASSERT_NO_THROW(second.Get());
    EXPECT_EQ(again.data().size(), static_cast<qsizetype>(body.size()));
}

TEST(HttpLibrary, ALibraryThatCannotBeOpenedIsNamedInTheReason) {
    struct Case {
        const char* file;
        const char* named;
    };
    // A file that is not there, and a library that is there but is not libcurl.
    for (const Case& c : {Case{"libcurl-not-installed.so.4", "libcurl-not-installed.so.4"},
                          Case{"libz.so.1", "curl_global_init"}}) {
        CurlLibrary library;
        std::string problem;
        EXPECT_FALSE(openCurlLibrary(c.file, library, problem)) << c.file;
        EXPECT_NE(problem.find(c.named), std::string::npos) << problem;
        EXPECT_EQ(library.easy_init, nullptr) << "nothing half-resolved is handed out";
    }
}

} // namespace
} // namespace pellamy::platform
