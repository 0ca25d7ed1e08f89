#pragma once
// What the client knows about itself and the table, and the effects its handlers ask for.
// Everything the client shows comes from the host's messages; input only sends requests.

#include <cstdint>
#include <string>

namespace pellamy::client {

struct ClientState {
    int myseat = 0;        // slot given by the host at login; 1 to 6 seated, 7 to 9 spying
    std::string myname;    // the name this client logs in with
    bool loggedin = false; // set when the host has given this client its slot
    bool ishost = false;   // this instance runs the host
    int turnseat = 0;      // seat whose turn it is, 0 before the first turn
    bool myroll = false;   // the host has placed the dice for this client's own turn
};

// Colour values are 0x00BBGGRR.
using Colour = std::uint32_t;
inline constexpr Colour kBlue = 0xFF0000;
inline constexpr Colour kNavy = 0x800000;
inline constexpr Colour kBlack = 0x000000;

// The effects shared by every part of the client core. The main window carries them out.
class ClientOutput {
public:
    virtual ~ClientOutput() = default;
    // A whole message (terminator included) to the host.
    virtual void send(const std::string& message) = 0;
    // One chat line, bold up to its first ":".
    virtual void addlinetochat(const std::string& text, Colour colour) = 0;
    // A stored sound by name, if sounds are on.
    virtual void playsound(const std::string& name) = 0;
};

} // namespace pellamy::client
