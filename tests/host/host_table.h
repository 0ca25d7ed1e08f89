#pragma once
// A host engine driven by hand: connections, messages and ticks are direct calls, the
// dice come from a script, and everything the engine asks for is recorded.

#include "host/host_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace pellamy::host::test {

struct RecordedActions : HostActions {
    std::vector<std::pair<int, std::string>> sent; // slot, message without its terminator
    std::vector<int> closed;
    std::vector<std::string> logs;
    bool pauseOn = false;
    HostEngine* engine = nullptr;

    void sendTo(int slot, const std::string& message) override {
        EXPECT_FALSE(message.empty());
        EXPECT_EQ(message.back(), '\xFF') << message;
        EXPECT_EQ(message.find('\xFF'), message.size() - 1) << message;
        // Nothing the host sends may be longer than a client accepts, or carry a line break
        // or other control byte that a line-reading client would misread.
        EXPECT_LE(message.size(), net::limits::kHostMessageBytes);
        EXPECT_TRUE(std::none_of(message.begin(), message.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x20;
        })) << message;
        sent.emplace_back(slot, message.substr(0, message.size() - 1));
    }
    // As the shell does: closing reports back at once.
    void closeSlot(int slot) override {
        closed.push_back(slot);
        engine->connectionClosed(slot);
    }
    void startPause() override { pauseOn = true; }
    void stopPause() override { pauseOn = false; }
    void log(const std::string& line) override { logs.push_back(line); }
};

class HostTable : public ::testing::Test {
protected:
    HostTable() { out.engine = &engine; }

    // Dice are scripted as faces 1 to 6; when the script runs out every die shows 1.
    // Other draws (the random starting seat) come from `draws`, else 0.
    int random(int n) {
        std::deque<int>& source = n == 6 ? dice : draws;
        if (source.empty())
            return 0;
        int value = source.front();
        source.pop_front();
        return n == 6 ? value - 1 : value;
    }
    void rolls(std::initializer_list<int> faces) { dice.insert(dice.end(), faces); }

    // Unless a test names one, each connection comes from an address of its own.
    int connect(const std::string& address = {}) {
        int slot = engine.chooseSlot();
        EXPECT_NE(slot, kFullSlot);
        engine.seat(slot, address.empty() ? "192.0.2." + std::to_string(slot) : address);
        return slot;
    }
    void login(int slot, const std::string& name, const std::string& version = kVersion) {
        engine.received(slot, "CMD_logininfo+" + std::to_string(slot) + "+" + version + "+" + name);
        engine.received(slot, "");
        drain();
    }
    // Connects and logs in one player per name, in slot order.
    void seatPlayers(std::initializer_list<std::string> names) {
        for (const std::string& name : names)
            login(connect(), name);
        out.sent.clear();
        out.logs.clear();
    }
    void request(int slot, const std::string& line) {
        engine.received(slot, line);
        drain();
    }
    void drain() {
        while (!engine.queueEmpty())
            engine.socktimerTimer();
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(out.pauseOn) << "tick " << i + 1 << " of " << n << " with no pause pending";
            engine.timerpauseTimer();
        }
    }
    // Starts a game from slot 1; the random starting point is `draw` (the first turn goes to
    // the next eligible seat after it).
    void startGame(int marks, int draw) {
        draws.push_back(draw);
        request(1, "CMD_startgame+Ann+" + std::to_string(marks) + "+");
    }
    // Ends the current turn of `seat` with `score` points: the seat covers tile 2 with a
    // roll of 2 and the next roll (1 and 1) finds nothing left to cover.
    void finishTurn(int seat, int score) {
        ASSERT_EQ(engine.currentplayer(), seat);
        Tiles& tiles = engine.tiles();
        tiles.fill('o');
        tiles[2] = 'u';
        int left = score;
        for (int tile = 9; tile >= 1; --tile) {
            if (tile != 2 && tile <= left) {
                tiles[static_cast<std::size_t>(tile)] = 'u';
                left -= tile;
            }
        }
        ASSERT_EQ(left, 0) << "no tiles make " << score;
        engine.setDice(1, 1);
        const std::string cover = std::to_string(seat) + "+2";
        if (engine.player(seat).connected && !engine.player(seat).watching)
            request(seat, "CMD_closethem+" + cover);
        else
            engine.closethem(cover);
        ASSERT_EQ(engine.player(seat).score, score);
    }

    // Messages one slot received since the last clear.
    std::vector<std::string> seen(int slot) const {
        std::vector<std::string> messages;
        for (const auto& [to, message] : out.sent)
            if (to == slot)
                messages.push_back(message);
        return messages;
    }
    // Messages one slot received that begin with the given word.
    std::vector<std::string> seen(int slot, const std::string& word) const {
        std::vector<std::string> messages;
        for (const std::string& message : seen(slot))
            if (message.rfind(word + "+", 0) == 0)
                messages.push_back(message);
        return messages;
    }
    void clear() { out.sent.clear(); }

    RecordedActions out;
    std::deque<int> dice;
    std::deque<int> draws;
    std::int64_t nowMs = 0; // the engine's clock, moved by hand
    HostEngine engine{out, [this](int n) { return random(n); }, [this] { return nowMs; }};
};

using Messages = std::vector<std::string>;

} // namespace pellamy::host::test
