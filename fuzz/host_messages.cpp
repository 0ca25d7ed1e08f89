// Property: whatever any connection sends, in whatever pieces and order, and however
// connections come and go and the timers tick, the host never fails, never sends to a slot
// without a connection, never sends a broken message, never a message longer than a
// client accepts or with a control byte in it, and keeps its tables in range.
//
// The input is a script of one-byte operations, each with its operands:
//   0 a          a connection arrives from address a%4
//   1 s          slot s%12 closes
//   2 s n bytes  slot s%12 delivers n raw bytes
//   3 n          n%8+1 queue ticks
//   4 n          n%8+1 pause ticks
//   5 s w a b c  slot s%12 sends word w%9 with numeric fields a, b, c (small, may be off)
//   6            the current seat plays a legal move if it has one, as a client would
//   7 s          slot s%12 logs in
//   8 s k n b    slot s%12 sends request k%5 (chat, action, sound, login, start) whose
//                text is n*256 copies of byte b
// Dice and other draws are taken from the end of the input. An input of odd length has
// the host's computer player play as the expert.

#include "fuzz_check.h"
#include "host/host_engine.h"
#include "net/frame_reader.h"
#include "net/limits.h"
#include "net/receive_queue.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace pellamy::host;

namespace {

struct CheckedActions : HostActions {
    HostEngine* engine = nullptr;
    bool pauseOn = false;

    void sendTo(int slot, const std::string& message) override {
        FUZZ_CHECK(HostEngine::validSlot(slot) && engine->player(slot).connected,
                   "the host sends only to a slot with a connection");
        FUZZ_CHECK(!message.empty() && message.find('\xFF') == message.size() - 1 &&
                       message.find('+') != std::string::npos && message.rfind("CMD_", 0) == 0,
                   "every message the host sends is whole: CMD_ word, fields, one terminator");
        FUZZ_CHECK(message.size() <= pellamy::net::limits::kHostMessageBytes,
                   "no message the host sends is longer than a client accepts");
        for (char c : message)
            FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20,
                       "no message the host sends holds a control byte");
    }
    void closeSlot(int slot) override {
        FUZZ_CHECK(HostEngine::validSlot(slot), "the host closes only a slot of its table");
        engine->connectionClosed(slot);
    }
    void startPause() override {
        FUZZ_CHECK(!pauseOn, "the host starts the pause timer only while it is stopped");
        pauseOn = true;
    }
    void stopPause() override { pauseOn = false; }
    // The engine drops a message whose numbers do not parse (its report quotes the text);
    // any other failure it had to catch would be a fault of its own (an index out of range,
    // say).
    void log(const std::string& line) override {
        const std::size_t dropped = line.find(": message dropped");
        const bool unparsedNumbers =
            dropped == std::string::npos || line.compare(dropped, 20, ": message dropped: '") == 0;
        if (!unparsedNumbers)
            std::fprintf(stderr, "%s\n", line.c_str());
        FUZZ_CHECK(unparsedNumbers, "the host drops a message only for numbers that do not parse");
        for (char c : line)
            FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20,
                       "a peer's control characters never reach the host's log");
    }
};

class Script {
public:
    Script(const std::uint8_t* data, std::size_t size) : data_(data), back_(size) {}
    bool done() const { return pos_ >= back_; }
    int next() { return pos_ < back_ ? data_[pos_++] : 0; }
    std::string bytes(std::size_t n) {
        n = std::min(n, back_ - pos_);
        std::string out(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return out;
    }
    // Draws come from the end, so the operations at the front keep their meaning.
    int draw(int n) { return back_ > pos_ ? data_[--back_] % n : 0; }

private:
    const std::uint8_t* data_;
    std::size_t pos_ = 0;
    std::size_t back_;
};

const char* const kWords[] = {"CMD_logininfo", "CMD_kickhim",   "CMD_chat",
                              "CMD_action",    "CMD_startgame", "CMD_justwatch",
                              "CMD_slide",     "CMD_closethem", "CMD_playasound"};

void checkTables(const HostEngine& engine, const CheckedActions& actions) {
    FUZZ_CHECK(engine.slotcount() >= 0 && engine.slotcount() <= kLastSlot,
               "the slot count stays within the table");
    for (int slot = kLastSlot + 1; slot <= kSlotTableSize; ++slot)
        FUZZ_CHECK(!engine.player(slot).connected,
                   "no connection sits in a slot past the last one");
    FUZZ_CHECK(engine.currentplayer() >= 0 && engine.currentplayer() <= kSeatCount,
               "the current player is a seat or none");
    auto [d1, d2] = engine.dice();
    FUZZ_CHECK(d1 >= 1 && d1 <= 6 && d2 >= 1 && d2 <= 6, "both dice show 1 to 6");
    for (int tile = 1; tile <= kTileCount; ++tile)
        FUZZ_CHECK(engine.tiles()[static_cast<std::size_t>(tile)] == 'u' ||
                       engine.tiles()[static_cast<std::size_t>(tile)] == 'o',
                   "every tile of the host is up or down");
    FUZZ_CHECK(actions.pauseOn == engine.pauseRunning(),
               "the host's pause timer runs exactly when the engine says it does");
    FUZZ_CHECK(!engine.pauseRunning() || engine.pausecount() >= 1,
               "a running pause timer has a count to go");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Script script(data, size);
    CheckedActions actions;
    std::int64_t now = 0; // the clock moves a twentieth of a second per operation
    HostEngine engine(
        actions, [&script](int n) { return script.draw(n); }, [&now] { return now; });
    actions.engine = &engine;
    engine.setExpert(size % 2 == 1);
    std::array<pellamy::net::FrameReader, kSlotTableSize + 1> readers;
    pellamy::net::ReceiveQueue lines;
    lines.clear();

    auto slotOperand = [&] { return script.next() % 12; };
    auto deliver = [&](int slot, const std::string& bytes) {
        if (slot < 0 || slot > kSlotTableSize)
            return;
        if (!readers[static_cast<std::size_t>(slot)].feed(bytes, lines))
            engine.connectionClosed(slot);
        while (!lines.empty())
            engine.received(slot, lines.take());
    };

    for (int steps = 0; !script.done() && steps < 4000; ++steps, now += 50) {
        switch (script.next() % 9) {
        case 0: {
            // Four addresses, so connections share allowances and waiting places.
            const std::string address = "192.0.2." + std::to_string(script.next() % 4);
            const int slot = engine.chooseSlot();
            if (slot != kFullSlot && engine.admitsWaiting(address)) {
                readers[static_cast<std::size_t>(slot)].clear();
                engine.seat(slot, address);
            }
            break;
        }
        case 1: {
            const int slot = slotOperand();
            readers[static_cast<std::size_t>(slot)].clear();
            engine.connectionClosed(slot);
            break;
        }
        case 2: {
            const int slot = slotOperand();
            deliver(slot, script.bytes(static_cast<std::size_t>(script.next())));
            break;
        }
        case 3:
            for (int n = script.next() % 8 + 1; n > 0; --n)
                engine.socktimerTimer();
            break;
        case 4:
            for (int n = script.next() % 8 + 1; n > 0; --n)
                engine.timerpauseTimer();
            break;
        case 5: {
            const int slot = slotOperand();
            const std::string word = kWords[script.next() % 9];
            const int a = script.next() % 14 - 2, b = script.next() % 14 - 2,
                      c = script.next() % 14 - 2;
            const std::string first = word == "CMD_startgame" ? "Ann" : std::to_string(a);
            const std::string second =
                word == "CMD_slide" ? (b % 2 ? "up" : "down") : std::to_string(b);
            deliver(slot, word + "+" + first + "+" + second + "+" + std::to_string(c) + "\xFF");
            break;
        }
        case 6: {
            const int seat = engine.currentplayer();
            auto [d1, d2] = engine.dice();
            for (const Combination& combination : preferences(d1 + d2)) {
                if (!fits(engine.tiles(), combination))
                    continue;
                std::string text = "CMD_closethem+" + std::to_string(seat);
                for (int tile : combination)
                    text += "+" + std::to_string(tile);
                deliver(seat, text + "\xFF");
                break;
            }
            break;
        }
        case 7: {
            const int slot = slotOperand();
            deliver(slot, "CMD_logininfo+" + std::to_string(slot) + "+" + kVersion + "+P" +
                              std::to_string(slot) + "\xFF\xFF");
            break;
        }
        case 8: {
            const int slot = slotOperand();
            const int kind = script.next() % 5;
            const std::size_t length = static_cast<std::size_t>(script.next()) * 256;
            const std::string text(length, static_cast<char>(script.next()));
            const std::string s = std::to_string(slot);
            static const char* const heads[] = {"CMD_chat+", "CMD_action+", "CMD_playasound+",
                                                "CMD_logininfo+", "CMD_startgame+"};
            std::string message = heads[kind];
            if (kind == 3)
                message += s + "+" + kVersion + "+" + text;
            else if (kind == 4)
                message += text + "+3+";
            else
                message += s + "+" + text + "|clRed";
            deliver(slot, message + "\xFF");
            break;
        }
        }
        checkTables(engine, actions);
    }
    while (!engine.queueEmpty())
        engine.socktimerTimer();
    checkTables(engine, actions);
    return 0;
}
