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

} // namespace pellamy::net
