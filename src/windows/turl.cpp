/*
 * Maps each scheme type to its prefix text, and splits a whole address into a type and a remainder
 * by trying the prefixes in kSchemes one after another.
 */
#include "windows/turl.h"

#include <algorithm>
#include <array>

namespace pellamy::windows {

namespace {

constexpr std::array<UrlType, 9> kSchemes = {UrlType::File, UrlType::Ftp,    UrlType::Gopher,
                                             UrlType::Http, UrlType::Https,  UrlType::Mailto,
                                             UrlType::News, UrlType::Telnet, UrlType::Wais};

// Only ASCII A to Z are lowered, so every other byte must match exactly. The size check comes
// first, so std::equal never reads past the end of text.
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 'a' - 'A') : c; };
               return lower(a) == lower(b);
           });
}

} // namespace

std::string_view urlPrefix(UrlType type) {
    switch (type) {
    case UrlType::File:
        return "file://";
    case UrlType::Ftp:
        return "ftp://";
    case UrlType::Gopher:
        return "gopher://";
    case UrlType::Http:
        return "http://";
    case UrlType::Https:
        return "https://";
    case UrlType::Mailto:
        return "mailto:";
    case UrlType::News:
        return "news:";
    case UrlType::Telnet:
        return "telnet:";
    case UrlType::Wais:
        return "wais:";
    case UrlType::None:
        break;
    }
    return "";
}

TURL splitUrl(std::string_view text) {
    for (UrlType type : kSchemes) {
        std::string_view prefix = urlPrefix(type);
        if (startsWithIgnoringCase(text, prefix))
            return {std::string(text.substr(prefix.size())), type};
    }
    return {std::string(text), UrlType::None};
}

} // namespace pellamy::windows
