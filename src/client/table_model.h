#pragma once
// The table as the client sees it: the host's table messages turned into what the board
// shows (tiles, dice, status line, turn marker, marks, rounds, winner banner), and the
// local player's board input turned into requests to the host.
//
// The model holds no game rules: every change of the view comes from a host message, and
// input only checks that it is the local player's live turn before it sends. Sounds,
// chat lines and messages leave through ClientOutput, finished games through
// TallyRecorder. Malformed numbers raise net::ConversionError and stop that one message;
// seat, tile and die numbers with no place on the board are ignored.

#include "client/client_state.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pellamy::net {
class Dispatcher;
}

namespace pellamy::client {

// What the client hands to the tally at the end of a game or of a perfect turn.
class TallyRecorder {
public:
    virtual ~TallyRecorder() = default;
    // A finished game: won by the local player, or by the seat whose name label reads
    // winnerCaption. A flag rather than the magic name "addtomine", which a player may
    // choose as his own name.
    virtual void addgame(bool localPlayerWon, const std::string& winnerCaption) = 0;
    // Column 3 counts the turns in which the local player shut every tile.
    virtual void addtomineincrease(int column) = 0;
};

// A uniform random integer from 0 to bound - 1 (bound is at least 1).
using RandomSource = std::function<int(int bound)>;
// A generator seeded from the clock, as the main window uses.
RandomSource clockRandomSource();

// Raises the letters a to z only; every other byte stays as it is.
std::string upperCase(std::string_view text);

// The most marks a marks row draws: as many as fit beside it on the board.
inline constexpr int kMostMarksShown = 60;

// The glyphs of a marks row with `count` marks when `needed` marks win: 0 olive, 1 green.
std::vector<int> markGlyphs(int count, int needed);

struct Die {
    int face = 0; // 0 blank, 1 to 6 pips
    int left = 0; // inside the dice panel
    int top = 0;
};

// A tile's state letter and the last slide asked of it. The view starts the tile's
// animation whenever `slides` moves on.
struct Tile {
    char state = 'u';         // 'u' open, 'd' lowered, not yet confirmed, 'o' shut
    bool down = false;        // direction of the last slide
    unsigned long slides = 0; // number of slides so far
};

// The seat menu as it opens on a name label.
struct SeatMenu {
    bool removeFromGame = false;
    bool setToJustWatch = false;
    bool unsetJustWatch = false;
};

class TableModel {
public:
    TableModel(ClientState& state, ClientOutput& out, RandomSource random);

    // Adds the table's command words to the client's dispatcher.
    void registerHandlers(net::Dispatcher& dispatcher);
    void setTally(TallyRecorder* tally) { tally_ = tally; }

    // Table handlers, each taking the payload after the command word.
    void startthegame(const std::string& payload);
    void getnextplayer(const std::string& payload);
    void winner(const std::string& payload);
    void justwatching(const std::string& payload);
    void placedice(const std::string& payload);
    void slide(const std::string& payload);
    void closeit(const std::string& payload);
    void notvalid(const std::string& payload);
    void scores(const std::string& payload);
    void roundwinner(const std::string& payload);
    void clearscores();
    void gamestats(const std::string& payload);
    void updatescores(const std::string& payload);

    // Tile and dice operations shared by the handlers and the board input.
    void slideup(int tile);
    void slidedown(int tile);
    void createdice(int die, int face);
    void clearall();

    // Board input. Each sends what the local player asked for, or nothing.
    void number_1MouseDown(int tile);
    void button_rollClick();
    // "Start Game": true when the game options window may open, false when the player is
    // not logged in yet and must be told "You are not connected".
    bool button_startClick() const { return state_.loggedin; }
    void JustWatch1Click();
    // Runs before the seat menu opens on the name label of `seat` and remembers it.
    SeatMenu label_playername1ContextPopup(int seat);
    void kicking(int target);
    void SettoJustWatch1Click();
    void UnsetJustWatch1Click();

    // The hosting instance shows "Start Game"; a joined one hides it.
    void setStartButtonVisible(bool visible) { startVisible_ = visible; }

    // What the board shows.
    const ClientState& state() const { return state_; }
    const Tile& tile(int n) const { return tiles_.at(static_cast<std::size_t>(n)); }
    const Die& die(int n) const { return dice_.at(static_cast<std::size_t>(n)); }
    const std::vector<int>& marksRow(int seat) const {
        return marks_.at(static_cast<std::size_t>(seat));
    }
    const std::string& status() const { return status_; }
    int turnMarkerSeat() const { return turnMarkerSeat_; }
    int pointsToWin() const { return pointsToWin_; }
    const std::string& pointsToWinText() const { return pointsToWinText_; }
    int rounds() const { return rounds_; }
    std::string roundsText() const;
    // The dice's total while a throw is on the table ("7"), and while tiles are lowered
    // their sum against it ("4 of 7"); empty between turns.
    std::string diceTotalText() const;
    // The marks the game options would start a game with: until a game has been announced
    // at this table, the board says that number.
    void setOptionsMarks(int marks);
    bool winnerVisible() const { return winnerVisible_; }
    const std::string& winnerText() const { return winnerText_; }
    bool rollVisible() const { return rollVisible_; }
    bool startVisible() const { return startVisible_; }
    // A game is under way at the table (from its start, or a late arrival's game
    // statistics, to its winner).
    bool gameRunning() const { return gameRunning_; }
    bool justWatchChecked() const { return justWatchChecked_; }
    int seatMenuTarget() const { return menuTarget_; }

    // The local player's turn with the dice placed: the only time board input sends.
    bool liveTurn() const;

private:
    std::vector<int> loweredTiles() const;
    void sendClosethem(const std::vector<int>& tiles);
    void drawMarks(int seat);
    void notsum(int seat);
    void nomoves();
    Tile* tileAt(int n);
    const std::string& nameOf(int seat) const;

    ClientState& state_;
    ClientOutput& out_;
    RandomSource random_;
    TallyRecorder* tally_ = nullptr;

    std::array<Tile, 10> tiles_{};            // 1 to 9
    std::array<Die, 3> dice_{};               // 1 and 2
    std::array<std::vector<int>, 7> marks_{}; // glyphs drawn in each marks row, 1 to 6
    std::string status_ = "Welcome to Pellamy";
    int turnMarkerSeat_ = 1;
    int pointsToWin_ = 0;
    std::string pointsToWinText_ = "Marks needed to win: 3";
    int rounds_ = 0;
    bool marksAnnounced_ = false;
    std::string turnStatus_;    // the status line the current turn began with
    bool refusalShown_ = false; // the status line says the selection was refused
    bool diceThrown_ = false;   // the dice on the felt are the current turn's
    bool winnerVisible_ = false;
    std::string winnerText_;
    bool rollVisible_ = false;
    bool startVisible_ = false;
    bool gameRunning_ = false;
    bool justWatchChecked_ = false;
    int menuTarget_ = 0;
};

} // namespace pellamy::client
