#pragma once
// Colour values and their written form. A colour value is 0x00BBGGRR; its text is a
// standard name ("clBlack", "clBtnFace", ...) when it has one, otherwise "$" and eight
// upper-case hexadecimal digits. The text travels in chat messages and the settings file.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pellamy::chat {

using Colour = std::uint32_t;

inline constexpr Colour kBlack = 0x000000;
inline constexpr Colour kRed = 0x0000FF;
inline constexpr Colour kBlue = 0xFF0000;
inline constexpr Colour kNone = 0x1FFFFFFF;
// System colours stand for the desktop's colour of an element: this base plus its index.
inline constexpr Colour kSystemBase = 0x80000000;
inline constexpr int kSystemColourCount = 25;

// The standard name of a value, or "$" followed by eight hexadecimal digits.
std::string colourToText(Colour value);

// A standard name in any letter case, a decimal integer (optionally signed, within the
// 32-bit range) or "$" with one to eight hexadecimal digits. Anything else is nullopt.
std::optional<Colour> textToColour(std::string_view text);

// Whether the value names one of the desktop's element colours; systemIndex() says which.
inline bool isSystemColour(Colour value) {
    return value >= kSystemBase && value < kSystemBase + kSystemColourCount;
}
inline int systemIndex(Colour value) {
    return static_cast<int>(value - kSystemBase);
}

inline int redOf(Colour c) {
    return static_cast<int>(c & 0xFF);
}
inline int greenOf(Colour c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
inline int blueOf(Colour c) {
    return static_cast<int>((c >> 16) & 0xFF);
}
inline Colour fromRgb(int r, int g, int b) {
    return static_cast<Colour>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

} // namespace pellamy::chat
