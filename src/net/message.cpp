#include "net/message.h"

#include <algorithm>

namespace pellamy::net {

std::string compose(std::string_view word, std::initializer_list<Field> fields) {
    std::string out(word);
    out += '+';
    bool first = true;
    for (const Field& f : fields) {
        if (!first)
            out += '+';
        out += f.text();
        first = false;
    }
    out += kTerminator;
    return out;
}

std::string composeRaw(std::string_view word, std::string_view payload) {
    std::string out;
    out.reserve(word.size() + payload.size() + 2);
    out.append(word).append(1, '+').append(payload).append(1, kTerminator);
    return out;
}

std::string cleanText(std::string_view typed) {
    std::string out(typed);
    out.erase(std::remove(out.begin(), out.end(), kTerminator), out.end());
    return out;
}

std::string_view cutUtf8(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes)
        return text;
    std::size_t cut = maxBytes;
    // Back off over continuation bytes (10xxxxxx) to the start of the cut character.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut);
}

namespace {

// One character of UTF-8 text: its bytes, and its code point when they are well formed.
struct Utf8Piece {
    std::size_t length;
    char32_t codePoint;
    bool valid;
};

// The piece at text[at]. A byte sequence that is not well-formed UTF-8 gives its longest
// start that could still have begun a character (at least one byte), as decoders that
// replace such pieces with U+FFFD count them.
Utf8Piece pieceAt(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80)
        return {1, lead, true};
    std::size_t follow = 0;
    char32_t codePoint = 0;
    // The range the first continuation byte must lie in: it excludes overlong forms,
    // surrogates and values beyond U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        follow = 1;
        codePoint = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        follow = 2;
        codePoint = lead & 0x0Fu;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        follow = 3;
        codePoint = lead & 0x07u;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {1, 0, false};
    }
    std::size_t length = 1;
    for (std::size_t k = 0; k < follow; ++k, ++length) {
        if (at + length >= text.size())
            return {length, 0, false};
        const auto next = static_cast<unsigned char>(text[at + length]);
        if (next < low || next > high)
            return {length, 0, false};
        codePoint = (codePoint << 6) | (next & 0x3Fu);
        low = 0x80;
        high = 0xBF;
    }
    return {length, codePoint, true};
}

// Characters that break a line or a paragraph, or turn text round, on some receiver.
bool misleads(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0x061C ||
           c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD

std::string hexByte(unsigned char byte) {
    constexpr char digits[] = "0123456789ABCDEF";
    return {'\\', 'x', digits[byte >> 4], digits[byte & 0x0F]};
}

} // namespace

std::string peerText(std::string_view text, std::size_t maxBytes) {
    std::string out;
    out.reserve(std::min(text.size(), maxBytes));
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Piece piece = pieceAt(text, at);
        std::string_view shown = text.substr(at, piece.length);
        if (!piece.valid)
            shown = kReplacement;
        else if (misleads(piece.codePoint))
            shown = " ";
        if (out.size() + shown.size() > maxBytes)
            break;
        out.append(shown);
        at += piece.length;
    }
    return out;
}

std::string blankMisleading(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Piece piece = pieceAt(text, at);
        if (piece.valid && misleads(piece.codePoint))
            out += ' ';
        else
            out.append(text.substr(at, piece.length));
        at += piece.length;
    }
    return out;
}

std::string logQuote(std::string_view text, std::size_t maxBytes) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        const Utf8Piece piece = pieceAt(text, at);
        if (at + (piece.valid ? piece.length : 1) > maxBytes)
            break;
        if (!piece.valid) {
            out += hexByte(static_cast<unsigned char>(text[at]));
            ++at;
            continue;
        }
        if (!misleads(piece.codePoint)) {
            out.append(text.substr(at, piece.length));
        } else if (piece.codePoint < 0x80) {
            out += hexByte(static_cast<unsigned char>(piece.codePoint));
        } else {
            constexpr char digits[] = "0123456789ABCDEF";
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += digits[(piece.codePoint >> shift) & 0x0F];
        }
        at += piece.length;
    }
    if (at < text.size())
        out += "...";
    return out;
}

} // namespace pellamy::net
