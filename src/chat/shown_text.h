#pragma once
// Text from a host made fit to show. A host that is not ours can send anything, and what
// it sends ends up in the chat display, on labels and in the tally: no character of it
// may start a line or a paragraph there (so nobody can write a line in another player's
// name) or turn the text round.

#include <string>
#include <string_view>

namespace pellamy::chat {

// Every character that starts a line or a paragraph, or changes the direction of the
// text, becomes one space: the C0 controls (line feed and carriage return among them),
// DEL, the C1 controls U+0080 to U+009F (next line U+0085 among them), the line and
// paragraph separators U+2028 and U+2029, and the bidirectional marks, embeddings,
// overrides and isolates (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069).
// Everything else, bytes that are not UTF-8 included, is left as it is.
std::string shownText(std::string_view text);

// A player's name as the client keeps it, whoever sent it: cut to the host's bound on
// names at a UTF-8 character boundary, as the host cuts it, and made fit to show. The
// client logs in with its own name in the same form, so it knows itself in what the
// host sends back.
std::string shownName(std::string_view name);

} // namespace pellamy::chat
