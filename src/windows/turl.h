#pragma once
// TURL: a web address kept as its scheme type and the rest, joined again when it is opened
// ("http://" and "www.example.org" give "http://www.example.org").

#include <string>
#include <string_view>

namespace pellamy::windows {

// The scheme types in their fixed order; None adds no prefix.
enum class UrlType { File, Ftp, Gopher, Http, Https, Mailto, News, Telnet, Wais, None };

// "file://", "ftp://", "gopher://", "http://", "https://", "mailto:", "news:", "telnet:",
// "wais:", or "" for None.
std::string_view urlPrefix(UrlType type);

struct TURL {
    std::string address; // without the scheme
    UrlType type = UrlType::Http;

    // The prefix of the type followed by the address.
    std::string url() const { return std::string(urlPrefix(type)) + address; }
};

// A whole address split at its scheme, matched without regard to case. An address whose
// scheme is none of the types is kept whole, with the type None, so that opening it gives
// back exactly the text that was set.
TURL splitUrl(std::string_view text);

} // namespace pellamy::windows
