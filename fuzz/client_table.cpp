// Property: no sequence of host messages and board presses harms the client's table. Each
// line is handled or stops with ConversionError; afterwards every tile holds a state
// letter, every die a face with a picture inside the dice panel, and no marks row is
// wider than the board.
// Input: lines separated by '\n'. "#t" followed by a digit presses that tile, "#r" rolls.

#include "client/table_layout.h"
#include "client/table_model.h"
#include "fuzz_check.h"
#include "net/dispatch.h"
#include "net/payload_reader.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace pellamy;

namespace {
struct Quiet : client::ClientOutput {
    void send(const std::string& message) override {
        FUZZ_CHECK(!message.empty() && message.back() == '\xFF',
                   "every message the table sends ends with its terminator");
    }
    void addlinetochat(const std::string&, client::Colour) override {}
    void playsound(client::GameSound) override {}
};

void check(const client::TableModel& model) {
    for (int n = 1; n <= 9; ++n) {
        const char s = model.tile(n).state;
        FUZZ_CHECK(s == 'u' || s == 'd' || s == 'o', "every tile holds a state letter");
    }
    for (int n = 1; n <= 2; ++n) {
        const client::Die& d = model.die(n);
        FUZZ_CHECK(d.face >= 0 && d.face <= 6, "every die shows a face it has a picture of");
        FUZZ_CHECK(d.left >= 0 && d.top >= 0 &&
                       d.left + client::layout::kDieSize <= client::layout::kDicePanelWidth &&
                       d.top + client::layout::kDieSize <= client::layout::kDicePanelHeight,
                   "every die lies inside the dice panel");
    }
    for (int seat = 1; seat <= 6; ++seat)
        FUZZ_CHECK(model.marksRow(seat).size() <= static_cast<std::size_t>(client::kMostMarksShown),
                   "no marks row is wider than the board");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    client::ClientState state;
    state.myseat = 1;
    state.loggedin = true;
    state.ishost = true;
    state.myname = "You";
    Quiet out;
    unsigned seed = 7;
    client::TableModel model(state, out, [&seed](int bound) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<unsigned>(bound));
    });
    net::Dispatcher dispatcher;
    model.registerHandlers(dispatcher);

    std::string_view input(reinterpret_cast<const char*>(data), size);
    while (!input.empty()) {
        const std::size_t end = input.find('\n');
        const std::string_view line = input.substr(0, end);
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
        if (line.size() >= 2 && line[0] == '#') {
            if (line[1] == 'r')
                model.button_rollClick();
            else if (line[1] == 't' && line.size() >= 3)
                model.number_1MouseDown(line[2] - '0');
        } else {
            try {
                dispatcher.dispatch(line);
            } catch (const net::ConversionError&) {
            }
        }
        check(model);
    }
    return 0;
}
