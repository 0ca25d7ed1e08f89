/*
 * Finds links in UTF-16 chat text. findLink widens a position out to its blank-bounded token,
 * lowers the token's ASCII letters and takes the first prefix of kPrefixes that occurs anywhere in
 * it. findLinks walks a line token by token and collects what findLink finds in each.
 */
#include "chat/link_finder.h"

#include <array>
#include <string>

namespace pellamy::chat {

namespace {

constexpr std::array<std::u16string_view, 10> kPrefixes{
    u"pellamy://", u"http://",   u"https://", u"ftp://",  u"file://",
    u"gopher://",  u"telnet://", u"news:",    u"mailto:", u"www."};

// Tokens end at these characters, so a link never spans a blank or a line or paragraph separator.
bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\u2029' || c == u'\u2028';
}

bool endsLink(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
           c == u'/';
}

} // namespace

std::optional<LinkSpan> findLink(std::u16string_view text, std::size_t pos) {
    if (pos >= text.size() || isBlank(text[pos]))
        return std::nullopt;
    std::size_t first = pos;
    while (first > 0 && !isBlank(text[first - 1]))
        --first;
    std::size_t end = pos;
    while (end < text.size() && !isBlank(text[end]))
        ++end;

    // Only ASCII letters change and the length stays the same, so an offset into `lower` is also
    // an offset into the token.
    std::u16string lower(text.substr(first, end - first));
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');

    for (std::u16string_view prefix : kPrefixes) {
        std::size_t at = lower.find(prefix);
        if (at == std::u16string::npos)
            continue;
        std::size_t length = lower.size() - at;
        while (length > 0 && !endsLink(lower[at + length - 1]))
            --length;
        if (length <= prefix.size())
            return std::nullopt;
        return LinkSpan{first + at, length};
    }
    return std::nullopt;
}

std::vector<LinkSpan> findLinks(std::u16string_view text) {
    std::vector<LinkSpan> links;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (isBlank(text[pos])) {
            ++pos;
            continue;
        }
        std::size_t end = pos;
        while (end < text.size() && !isBlank(text[end]))
            ++end;
        // findLink widens `pos` again to the same token, and `pos` then jumps past it, so each
        // token is asked once.
        if (std::optional<LinkSpan> link = findLink(text, pos))
            links.push_back(*link);
        pos = end;
    }
    return links;
}

} // namespace pellamy::chat
