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

std::string peerText(std::string_view text, std::size_t maxBytes) {
    std::string out(cutUtf8(text, maxBytes));
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F')
            c = ' ';
    return out;
}

} // namespace pellamy::net
