#pragma once
// Web and mail addresses, and invitations to a table, in the chat display. The display hands over
// its plain text and the character position under the mouse pointer; the answer is where the link
// lies.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace pellamy::chat {

struct LinkSpan {
    std::size_t start = 0;  // index of the link's first character in the text
    std::size_t length = 0; // number of characters
};

// The token around `pos` (bounded by spaces, tabs and line breaks) is searched, ignoring
// case, for the prefixes "pellamy://" (an invitation to a table), "http://", "https://",
// "ftp://", "file://", "gopher://", "telnet://", "news:", "mailto:" and "www." in that
// order; the first one found anywhere in the token starts the link. Trailing characters
// other than letters, digits and "/" are not part of it, and a link no longer than its
// prefix is none. A position outside the text or on a blank finds nothing.
std::optional<LinkSpan> findLink(std::u16string_view text, std::size_t pos);

// Every link of a line, in order: what findLink finds in each of its tokens.
std::vector<LinkSpan> findLinks(std::u16string_view text);

} // namespace pellamy::chat
