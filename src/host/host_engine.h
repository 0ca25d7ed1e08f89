#pragma once
// The host of a table: the slot table, logins and relays, the rules of the game and the
// computer player. Standard C++ only; the shell (TServer) feeds it connections, messages
// and timer ticks and carries out what it asks through HostActions.
//
// Hostile input: every request is bound to the connection it came on (the shell passes
// that connection's slot with each line). Numbers outside their ranges are ignored, never
// used as indexes, and a field that does not parse stops that one message; the engine
// catches and logs it, so nothing a peer sends can reach outside the tables or disturb
// the other players.

#include "host/drop_log.h"
#include "host/tile_combinations.h"
#include "net/limits.h"
#include "platform/version.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace pellamy::host {

inline constexpr int kSeatCount = 6; // slots 1 to 6 play; 7 to 9 watch
inline constexpr int kLastSlot = 9;  // at most nine connections
inline constexpr int kFullSlot = 10; // where a connection that is turned away goes
inline constexpr int kSlotTableSize = 11;
inline constexpr int kNotScored = 50; // a seat's score before its first turn of a game
// The version a table expects at login; a player giving another is told so.
inline constexpr const char* kVersion = platform::kProtocolVersion;
// A client sends a message or two per user action; a connection with this many messages
// (or this many bytes) still waiting is flooding the table and is closed.
inline constexpr int kMaxQueuedPerSlot = static_cast<int>(net::limits::kQueuedLines);
inline constexpr std::size_t kMaxQueuedBytesPerSlot = net::limits::kQueuedBytes;

// One slot of the table. The connection itself lives in the shell, found by slot number.
struct tplayer {
    std::string name;
    bool connected = false;
    int score = 0;
    bool watching = false;
    int marks = 0;
    int turns = 0;
    // The connection has sent its login. Until then it hears what goes to everybody but
    // is not shown to the table: nobody is told of it, it takes no turn and its requests
    // other than the login are dropped.
    bool loggedin = false;
};

// What the pause timer does when its countdown runs out.
enum class PauseTag { None = 0, NextPlayer = 1, ComputerMove = 2, NextRound = 3 };

// What the engine needs done in the world.
class HostActions {
public:
    virtual ~HostActions() = default;
    virtual void sendTo(int slot, const std::string& message) = 0;
    // Closes the slot's connection; the shell reports it back through connectionClosed().
    virtual void closeSlot(int slot) = 0;
    // Starts the pause timer unless it runs already; stopPause() stops it.
    virtual void startPause() = 0;
    virtual void stopPause() = 0;
    virtual void log(const std::string& line) = 0;
};

// Uniform random integer 0 to n-1.
using RandomSource = std::function<int(int n)>;
// A monotonic clock in milliseconds; it paces the chat relays.
using MillisecondClock = std::function<std::int64_t()>;

class HostEngine {
public:
    HostEngine(HostActions& actions, RandomSource random, MillisecondClock clock = {});

    void setRandomSource(RandomSource random);
    // The engine's clock (milliseconds); the shell paces what it limits by the same one.
    std::int64_t now() const { return clock_(); }

    // --- Connections -------------------------------------------------------------------
    // The slot a new connection would get (1 to 9), or kFullSlot when nine are open.
    int chooseSlot() const;
    // Whether one more connection from the address (net::addressKey) may wait for its
    // login; the shell closes one that may not before it reaches the table.
    bool admitsWaiting(const std::string& address) const;
    // A connection from the address was accepted into a slot chosen by chooseSlot(): mark
    // it and tell it its slot. What it may have relayed to everybody is the address's.
    void seat(int slot, const std::string& address);
    // The message for a connection that is turned away.
    static std::string fullMessage();
    // The slot's connection closed (SocketInfo::Close): announce it, free the slot and pass
    // a turn it held on. Messages of that connection still waiting in the queue are
    // dropped with it. Safe to call twice.
    void connectionClosed(int slot);
    // Frees every slot and ends the game without a word to anyone (the host is going away).
    void shutdown();

    // --- The receive queue (receivedlist) ------------------------------------------------
    // A complete message line (terminator removed) from the connection in the slot. A
    // connection with kMaxQueuedPerSlot messages or kMaxQueuedBytesPerSlot bytes waiting
    // is closed instead.
    void received(int slot, std::string line);
    bool queueEmpty() const { return queuedLines_ == 0; }
    std::size_t queueSize() const { return queuedLines_; }
    // Lines of the slot's connection waiting.
    std::size_t queuedFrom(int slot) const {
        return validSlot(slot) ? queues_[static_cast<std::size_t>(slot)].lines.size() : 0;
    }
    // One tick of the queue timer: handles the next line of every connection that has
    // one, starting one slot further round at each tick. A connection with many lines
    // waiting holds up nobody else's line for longer than a tick; each connection's own
    // lines keep their order and go at one a tick.
    void socktimerTimer();

    // --- The pause timer ---------------------------------------------------------------
    void timerpauseTimer();
    bool pauseRunning() const { return pauseRunning_; }
    PauseTag pauseTag() const { return pauseTag_; }
    int pausecount() const { return pausecount_; }

    // --- Handlers, by the word they answer; `from` is the sending connection's slot ------
    void receivedlogininfo(int from, const std::string& rest);
    void kickhim(int from, const std::string& rest);
    void chat(int from, const std::string& rest);
    void action(int from, const std::string& rest);
    void startgame(int from, const std::string& rest);
    void justwatch(int from, const std::string& rest);
    void slide(int from, const std::string& rest);
    void playasound(int from, const std::string& rest);
    // Covering tiles: seat "+" t1 "+" t2 ...; the path of human and computer moves alike.
    // A refusal of a client's request (requester, its slot) goes to everybody and so
    // draws on the requester's allowance like a relay.
    void closethem(const std::string& text, int requester = 0);

    // --- Rules -------------------------------------------------------------------------
    void findplayer();
    void checkforroundover();
    bool checkforwin();
    void startturn();
    void getdice();

    // --- Computer player ---------------------------------------------------------------
    // The strength of every turn the host plays: the table player's preference lists
    // (the default), or the expert, who plays by exact values (host/expert_player.h).
    // Changing it takes effect with the next move.
    void setExpert(bool on);
    bool expert() const { return expert_; }
    // The lowest score that will stand when the round ends: that of the seats, other than
    // `seat`, whose present occupant has finished a turn in this round. None while no
    // other seat has.
    std::optional<int> lowestSoFar(int seat) const;
    void cplay();
    void cgetdice2() { cgetdice(2); }
    void cgetdice3() { cgetdice(3); }
    void cgetdice4() { cgetdice(4); }
    void cgetdice5() { cgetdice(5); }
    void cgetdice6() { cgetdice(6); }
    void cgetdice7() { cgetdice(7); }
    void cgetdice8() { cgetdice(8); }
    void cgetdice9() { cgetdice(9); }
    void cgetdice10() { cgetdice(10); }
    void cgetdice11() { cgetdice(11); }
    void cgetdice12() { cgetdice(12); }

    // --- State, readable by the shell; writable so tests can set up a position ----------
    const tplayer& player(int slot) const { return players_.at(static_cast<std::size_t>(slot)); }
    tplayer& player(int slot) { return players_.at(static_cast<std::size_t>(slot)); }
    int slotcount() const { return slotcount_; }
    // Connected and logged in: shown to the table and taking part in the game.
    bool seated(int slot) const { return player(slot).connected && player(slot).loggedin; }
    // The address key of the slot's connection.
    const std::string& address(int slot) const {
        return links_.at(static_cast<std::size_t>(slot)).address;
    }
    bool gameon() const { return gameon_; }
    int currentplayer() const { return currentplayer_; }
    void setCurrentplayer(int seat) { currentplayer_ = seat; }
    std::pair<int, int> dice() const { return {dice_[0], dice_[1]}; }
    void setDice(int die1, int die2) { dice_ = {die1, die2}; }
    const Tiles& tiles() const { return tiles_; }
    Tiles& tiles() { return tiles_; }
    int markstowin() const { return markstowin_; }
    static bool validSlot(int slot) { return slot >= 1 && slot <= kLastSlot; }
    static bool validSeat(int seat) { return seat >= 1 && seat <= kSeatCount; }

private:
    void dispatch(int from, const std::string& line);
    void sendToAll(const std::string& message);
    void sendToAllBut(int slot, const std::string& message);
    void sendTo(int slot, const std::string& message);
    void schedule(PauseTag tag, int count);
    void stopPause();
    int roll(int n);
    bool playedByComputer(int seat) const;
    void endTurn(int seat, int points);
    void cgetdice(int total);
    std::string seatLabel(int seat) const;
    // Logs a line; names and texts in it come from peers, so control characters (a
    // terminal's escape sequences among them) are shown escaped.
    void note(const std::string& line);
    // Logs that a message of the slot's connection was dropped, and why: at once for the
    // first, then at most once a second, counting the drops in between.
    void dropped(int slot, const std::string& why);

    HostActions& actions_;
    RandomSource random_;
    std::array<tplayer, kSlotTableSize + 1> players_{}; // index 0 unused, 1 to 11
    int slotcount_ = 0;
    // A line relayed to everybody on the slot's behalf: drawn from the allowance of its
    // address, a token bucket refilled by the clock. Returns false (and logs the drop)
    // when the address has used it up.
    bool mayRelay(int slot);
    void forgetIdleAllowances();
    void handleLine(int from);

    struct SlotQueue {
        std::deque<std::string> lines;
        std::size_t bytes = 0;
    };
    static constexpr std::int64_t kRelayLine = 1000; // one line, in thousandths
    struct RelayAllowance {
        std::int64_t milliTokens = 0; // thousandths of a line
        std::int64_t lastMs = 0;
    };
    // What the engine knows of a slot's connection beyond the slot record.
    struct Link {
        std::string address;
        DropLog drops{net::limits::kDropReportInterval.count()};
        bool secondLoginNoted = false;
    };
    MillisecondClock clock_;
    std::array<SlotQueue, kSlotTableSize + 1> queues_{};
    std::size_t queuedLines_ = 0;
    int nextQueue_ = 1; // the slot whose line the next tick takes first
    std::array<Link, kSlotTableSize + 1> links_{};
    // By address key; an address unheard of for kAllowanceMemory is forgotten (its
    // allowance would be full again by then anyway).
    std::unordered_map<std::string, RelayAllowance> allowances_;
    // The running round (game_rules.cpp). It starts at roundFirst_ (0 until its first turn)
    // and is over when the turn comes back to that place; scored_ holds the seats whose
    // present occupant has finished a turn in it, the only seats that can gain its mark.
    int roundFirst_ = 0;
    std::array<bool, kSeatCount + 1> scored_{};
    // Seat 2, or a seat with a connection: a seat that takes turns.
    bool inPlay(int seat) const;
    // A seat was taken or left during a game: a turn played by its previous occupant no
    // longer counts, and a game left with fewer than two seats in play ends.
    void seatChanged(int seat);
    void endWithoutWinner();
    // "+" seat "+" score "+" marks for seats 1 to 6, as "CMD_updatescores" carries them.
    std::string scoreList() const;

    bool gameon_ = false;
    bool expert_ = false;
    std::array<int, 2> dice_{1, 1};
    Tiles tiles_ = openTiles();
    int currentplayer_ = 0;
    int markstowin_ = 0;
    int pausecount_ = 0;
    PauseTag pauseTag_ = PauseTag::None;
    bool pauseRunning_ = false;
};

} // namespace pellamy::host
