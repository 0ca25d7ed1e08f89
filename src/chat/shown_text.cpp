#include "chat/shown_text.h"

#include "net/limits.h"
#include "net/message.h"

namespace pellamy::chat {

std::string shownText(std::string_view text) {
    // The same characters the host blanks in what it relays: a host that is not ours
    // must not get through what a peer of ours cannot.
    return net::blankMisleading(text);
}

std::string shownName(std::string_view name) {
    return shownText(net::cutUtf8(name, net::limits::kNameBytes));
}

} // namespace pellamy::chat
