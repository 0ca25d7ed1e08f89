// The link of the about window: an address and its scheme type, joined when opened.

#include "windows/turl.h"

#include <gtest/gtest.h>

namespace pellamy::windows {
namespace {

struct SchemeCase {
    UrlType type;
    const char* url; // what opening "example.org/pellamy" with that type asks for
};

TEST(Turl, EachSchemeTypeJoinsItsPrefixAndTheAddressAndSplitsBackAgain) {
    const SchemeCase cases[] = {
        {UrlType::File, "file://example.org/pellamy"},
        {UrlType::Ftp, "ftp://example.org/pellamy"},
        {UrlType::Gopher, "gopher://example.org/pellamy"},
        {UrlType::Http, "http://example.org/pellamy"},
        {UrlType::Https, "https://example.org/pellamy"},
        {UrlType::Mailto, "mailto:example.org/pellamy"},
        {UrlType::News, "news:example.org/pellamy"},
        {UrlType::Telnet, "telnet:example.org/pellamy"},
        {UrlType::Wais, "wais:example.org/pellamy"},
        {UrlType::None, "example.org/pellamy"},
    };
    for (const SchemeCase& c : cases) {
        const TURL link{"example.org/pellamy", c.type};
        EXPECT_EQ(link.url(), c.url);
        const TURL back = splitUrl(c.url);
        EXPECT_EQ(back.type, c.type) << c.url;
        EXPECT_EQ(back.address, "example.org/pellamy") << c.url;
    }
}

TEST(Turl, HttpIsTheDefaultType) {
    EXPECT_EQ(TURL{"www.example.org"}.url(), "http://www.example.org");
}

TEST(Turl, SchemesMatchWithoutCaseAndUnknownOnesAreKeptWhole) {
    EXPECT_EQ(splitUrl("HTTPS://Example.org").type, UrlType::Https);
    EXPECT_EQ(splitUrl("HTTPS://Example.org").address, "Example.org");
    // "http" is not a prefix of "https://": the longer scheme is not cut short.
    EXPECT_EQ(splitUrl("https://a").url(), "https://a");
    for (const char* text : {"irc://chat.example.org", "", "file:/no-double-slash"}) {
        const TURL kept = splitUrl(text);
        EXPECT_EQ(kept.type, UrlType::None) << text;
        EXPECT_EQ(kept.url(), text);
    }
}

} // namespace
} // namespace pellamy::windows
