#pragma once
// Building messages for the wire.
//
// A message is a command word, "+", "+"-separated fields and the terminator byte 0xFF.
// There is no escaping: only the last field of a message may contain "+".

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace pellamy::net {

inline constexpr char kTerminator = '\xFF';

// One field of a message: text or a decimal number.
class Field {
public:
    Field(std::string_view text) : text_(text) {}
    Field(const std::string& text) : text_(text) {}
    Field(const char* text) : text_(text) {}
    Field(int number) : text_(std::to_string(number)) {}
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// word + "+" + fields joined by "+" + 0xFF. An empty last field gives the trailing "+"
// that many messages carry: compose("CMD_winner", {3, ""}) is "CMD_winner+3+" 0xFF.
std::string compose(std::string_view word, std::initializer_list<Field> fields = {});

// The same, from already joined payload text: word + "+" + payload + 0xFF.
std::string composeRaw(std::string_view word, std::string_view payload);

// Typed names and chat texts lose any 0xFF byte before they are sent, so a user cannot
// end a message early and smuggle a second one behind it.
std::string cleanText(std::string_view typed);

// Text a peer supplied, made fit to pass on. Every character a receiver could take for a
// line or paragraph break or that turns text round becomes a space: control bytes below
// 0x20 and DEL, the C1 controls U+0080 to U+009F (U+0085 among them), U+2028, U+2029 and
// the bidirectional controls (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to
// U+2069). A byte sequence that is not UTF-8 (a stray byte, a cut-off or overlong form, a
// surrogate) becomes U+FFFD, one for each broken piece, so no receiver can read a
// character into it. The result is cut to at most maxBytes at a character boundary.
std::string peerText(std::string_view text, std::size_t maxBytes);

// The text with every character that peerText turns into a space made one space, and
// everything else, bytes that are not UTF-8 included, left as it is: what a receiver does
// with text it shows, whoever sent it.
std::string blankMisleading(std::string_view text);

// A peer's text as the host's log quotes it: at most maxBytes of it (cut at a character
// boundary, "..." marking the cut), with the characters peerText turns into spaces shown
// escaped instead ("\x1B", "\u202E") and bytes that are not UTF-8 as "\xNN". The result
// holds no control character; quoting it again changes nothing.
std::string logQuote(std::string_view text, std::size_t maxBytes);

// The longest prefix of text of at most maxBytes that does not end inside a UTF-8
// character.
std::string_view cutUtf8(std::string_view text, std::size_t maxBytes);

} // namespace pellamy::net
