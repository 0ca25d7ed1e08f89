/*
 * Turns payload text into fields and numbers. PayloadReader moves a position through the text one
 * "+" at a time. toNumber and toUnsigned check every character before converting, and on bad input
 * they throw ConversionError, whose message quotes a shortened form of the text.
 */
#include "net/payload_reader.h"

#include "net/limits.h"
#include "net/message.h"

#include <charconv>

namespace pellamy::net {

namespace {
std::string conversionMessage(std::string_view text) {
    const std::string_view quoted = cutUtf8(text, limits::kLoggedPeerBytes);
    std::string message;
    message.reserve(quoted.size() + 36);
    message.append(1, '\'').append(quoted);
    if (quoted.size() < text.size())
        message.append("...");
    message.append("' is not a valid integer value");
    return message;
}
} // namespace

ConversionError::ConversionError(std::string_view text)
    : std::runtime_error(conversionMessage(text)) {}

int toNumber(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '-')
        digits.remove_prefix(1);
    if (digits.empty())
        throw ConversionError(text);
    // Every character must be a digit, so spaces, a "+" sign or a trailing letter fail; from_chars
    // then rejects values outside int range.
    for (char c : digits)
        if (c < '0' || c > '9')
            throw ConversionError(text);
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        throw ConversionError(text);
    return value;
}

int toUnsigned(std::string_view text) {
    if (text.empty() || text.front() == '-')
        throw ConversionError(text);
    return toNumber(text);
}

std::vector<std::string> splitList(std::string_view text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    for (;;) {
        std::size_t plus = text.find('+', start);
        if (plus == std::string_view::npos) {
            items.emplace_back(text.substr(start));
            return items;
        }
        items.emplace_back(text.substr(start, plus - start));
        start = plus + 1;
    }
}

std::string PayloadReader::field() {
    std::size_t plus = text_.find('+', pos_);
    // With no "+" left the position stays put, so the last field can only be read through rest()
    // or restNumber().
    if (plus == std::string_view::npos)
        return {};
    std::string out(text_.substr(pos_, plus - pos_));
    pos_ = plus + 1;
    return out;
}

std::vector<int> PayloadReader::numberList() const {
    // The appended "+" gives the last number a closing "+" for field(): "3+5" becomes "3+5+@",
    // which reads as 3 and then 5 until only "@" is left.
    std::string list = rest() + "+@";
    PayloadReader items(list);
    std::vector<int> numbers;
    while (items.rest() != "@")
        numbers.push_back(items.number());
    return numbers;
}

} // namespace pellamy::net
