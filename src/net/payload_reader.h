#pragma once
// Reading a message payload from the left.
//
// - field(): the text up to the next "+"; reading it consumes the field and that "+".
//   When no "+" is left the field reads as empty and nothing is consumed.
// - rest(): everything not yet consumed, "+" signs included.
// - numbers are decimal integers; an empty or non-numeric text raises ConversionError,
//   which stops the handling of that one message.
// - numberList(): the "+@" convention of variable lists: "@" is appended behind a "+"
//   and numbers are taken off the front until exactly "@" remains.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pellamy::net {

class ConversionError : public std::runtime_error {
public:
    // The message quotes at most the first 200 bytes of the text: a peer's field can be
    // tens of kilobytes long.
    explicit ConversionError(std::string_view text);
};

// Decimal integer: an optional "-" and one or more digits, within int range.
int toNumber(std::string_view text);
// A number as the wire writes it: digits only, no sign, within int range.
int toUnsigned(std::string_view text);

// Splits at every "+"; an empty text is one empty item, a trailing "+" an empty last item.
std::vector<std::string> splitList(std::string_view text);

class PayloadReader {
public:
    explicit PayloadReader(std::string_view payload) : text_(payload) {}

    std::string field();
    int number() { return toNumber(field()); }
    std::string rest() const { return std::string(text_.substr(pos_)); }
    int restNumber() const { return toNumber(text_.substr(pos_)); }
    std::vector<int> numberList() const;

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

} // namespace pellamy::net
