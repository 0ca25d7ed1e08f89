#pragma once
// Plays the local seat of a solo game through the board the way a person does: "Start
// Game" on the board, the marks chosen in the options window, then on each of the
// player's rolls the open tiles that make the dice's total pressed one by one and
// "Roll Dice" clicked (the last open tile hands the selection over by itself). The test
// of a whole game and the screenshot tool share it.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace pellamy::app {
class Program;
}

namespace pellamy::test {

// The open tiles that make `total` with as few tiles as possible, the highest numbers
// first; empty when no open tiles make it.
std::vector<int> pickTiles(const std::vector<int>& open, int total);

class BoardPlayer {
public:
    explicit BoardPlayer(app::Program& program);

    // Waits for the login, then starts a game to `marks` through the board and the
    // options window. Returns what went wrong, or empty.
    std::string startGame(int marks);

    // Plays the local seat's rolls until the winner banner shows, or until `pause` holds
    // (looked at whenever the table changes). Returns what went wrong, or empty. A stall
    // of the table or the overall limit ends it with a message rather than a hang.
    std::string play(const std::function<bool()>& pause = {},
                     std::chrono::milliseconds limit = std::chrono::seconds(60));

    bool winnerShown() const;
    int moves() const { return moves_; }
    // Rolls of the dice seen so far (every throw moves the first die).
    int throws() const { return throws_; }

private:
    bool myLiveRoll() const;
    std::string takeRoll();

    app::Program& program_;
    int throws_ = 0;
    int actedOn_ = -1;
    int moves_ = 0;
};

} // namespace pellamy::test
