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

// Text a peer supplied, made fit to pass on: every control byte (CR and LF among them)
// becomes a space, so a receiver that reads line by line never sees a line the peer
// made up, and the text is cut to at most maxBytes at a UTF-8 character boundary.
std::string peerText(std::string_view text, std::size_t maxBytes);

// The longest prefix of text of at most maxBytes that does not end inside a UTF-8
// character.
std::string_view cutUtf8(std::string_view text, std::size_t maxBytes);

} // namespace pellamy::net
