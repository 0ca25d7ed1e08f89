// Property: no sequence of host messages makes the client's connection handlers or the
// chat rules do anything worse than reject a number; every line they show and every name
// they keep is fit to show (nothing in it starts a line or turns text round, names no
// longer than a host keeps); a received chat line is cut at its first "|", colours read
// back from their own text, and links lie inside the text.

#include "chat/chat_rules.h"
#include "chat/colour_text.h"
#include "chat/link_finder.h"
#include "chat/shown_text.h"
#include "client/client_core.h"
#include "fuzz_check.h"
#include "net/frame_reader.h"
#include "net/payload_reader.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace pellamy;

namespace {

class Sink : public client::ClientOutput, public client::ConnectionEvents {
public:
    void send(const std::string&) override {}
    void addlinetochat(const std::string& line, client::Colour) override {
        FUZZ_CHECK(chat::shownText(line) == line,
                   "a chat line from a host is shown as it is: it starts no other line");
    }
    void playsound(client::GameSound) override {}
    void loadinifile() override {}
    void gamefull() override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    client::ClientState state;
    Sink sink;
    client::ClientCore core(state, sink, sink);
    net::FrameReader reader;
    reader.feed(bytes, core.receivedlist());
    while (!core.receivedlist().empty()) {
        try {
            core.processsocktimer();
        } catch (const net::ConversionError&) {
        }
    }

    for (const client::SeatRow& seat : state.seats)
        FUZZ_CHECK(chat::shownName(seat.name) == seat.name,
                   "a seat's name is kept as a host keeps it, fit to show");
    for (const std::string& spy : state.spylist)
        FUZZ_CHECK(chat::shownText(spy) == spy, "a spectator's name is kept fit to show");

    // The chat rules on the same bytes.
    chat::ReceivedLine line = chat::chatrecieved(bytes);
    FUZZ_CHECK(line.text.size() <= bytes.size() && line.text.find('|') == std::string::npos,
               "a received chat line is cut at its first \"|\"");
    if (auto colour = chat::textToColour(bytes))
        FUZZ_CHECK(chat::textToColour(chat::colourToText(*colour)) == colour,
                   "a colour read from a text comes back from its own text");
    std::u16string wide(bytes.begin(), bytes.end());
    for (std::size_t pos = 0; pos < wide.size(); pos += 7) {
        if (auto span = chat::findLink(wide, pos))
            FUZZ_CHECK(span->length > 0 && span->start + span->length <= wide.size(),
                       "a link found in a text is not empty and lies inside the text");
    }
    chat::sendit(bytes, true, 1, 0, 0);
    return 0;
}
