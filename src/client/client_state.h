#pragma once
// What the client knows about itself and the table, and the effects its handlers ask for.
// Everything the client shows comes from the host's messages; input only sends requests.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pellamy::client {

// One seat row of the table (seats 1 to 6). The name is the text of the seat's name label.
struct SeatRow {
    std::string name = "<Waiting>";
    bool shown = true;     // name and score labels visible
    int score = 0;         // round score shown in the score label
    int marks = 0;         // marks gained in this game
    bool watching = false; // the watching image is shown
};

struct ClientState {
    int myseat = 0;        // slot given by the host at login; 1 to 6 seated, 7 to 9 spying
    std::string myname;    // the name this client logs in with
    bool loggedin = false; // set when the host has given this client its slot
    bool ishost = false;   // this instance runs the host
    int turnseat = 0;      // seat whose turn it is, 0 before the first turn
    bool myroll = false;   // the host has placed the dice for this client's own turn

    std::array<SeatRow, 7> seats{}; // index 1 to 6; index 0 unused
    // Entries of the spy list, seat + ": " + name, in the order they were added.
    std::vector<std::string> spylist;

    // The hosting player's commands (start, kick, seat menu) belong to slot 1: the
    // hosting instance, or at a window-less host the first player to connect.
    bool hostPowers() const { return ishost || (loggedin && myseat == 1); }

    SeatRow* seat(int n) {
        return n >= 1 && n <= 6 ? &seats[static_cast<std::size_t>(n)] : nullptr;
    }
};

// Colour values are 0x00BBGGRR.
using Colour = std::uint32_t;
inline constexpr Colour kBlue = 0xFF0000;
inline constexpr Colour kNavy = 0x800000;
inline constexpr Colour kBlack = 0x000000;
inline constexpr Colour kKhaki = 0x78989C;

// The game's own sounds, each played when the table moves in its way.
enum class GameSound { Entered, Slide, Dice, Wonpoint, Nopoint, Winner, Gameover };
// The stored sound a game sound plays.
const char* soundName(GameSound sound);

// The effects shared by every part of the client core. The main window carries them out.
class ClientOutput {
public:
    virtual ~ClientOutput() = default;
    // A whole message (terminator included) to the host.
    virtual void send(const std::string& message) = 0;
    // One chat line, bold up to its first ":".
    virtual void addlinetochat(const std::string& text, Colour colour) = 0;
    // A game sound, if sounds are on.
    virtual void playsound(GameSound sound) = 0;
};

} // namespace pellamy::client
