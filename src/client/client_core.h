#pragma once
// The client's side of the connection: the queue timer's dispatcher processsocktimer and
// the handlers of the login, the arrivals and departures of participants, the version
// notices, the chat lines and the "game is full" notice. The table's handlers register on
// the same dispatcher.

#include "chat/chat_rules.h"
#include "client/client_state.h"
#include "net/dispatch.h"
#include "net/receive_queue.h"
#include "platform/version.h"

#include <functional>
#include <string>

namespace pellamy::client {

// The version this program gives at login (the about window shows the same text).
inline constexpr const char* kVersion = platform::kProtocolVersion;
// Slots 7 to 9 watch the table.
inline constexpr int kLastWatchingSlot = 9;

// What the main window does beyond chat lines, sounds and sends.
class ConnectionEvents {
public:
    virtual ~ConnectionEvents() = default;
    // The host announced this client's own seat: time to read the settings file.
    virtual void loadinifile() = 0;
    // The host turned this connection away: "Game is full", then the program ends.
    virtual void gamefull() = 0;
};

// What the window does after a tick of Timer1.
struct TickOutcome {
    // Slot 1 at a window-less host: this player now starts games and manages the table.
    bool giveHostControls = false;
    // A message was handled: the table redraws.
    bool redraw = false;
    // The connection is gone and every message that came before it is shown.
    bool close = false;
};
// `handled`: the tick took a message; `controlsGiven`: the window already has the hosting
// player's controls; `lost`: the connection to the host is gone; `closeHeld`: a notice
// holds the close back.
TickOutcome afterTick(const ClientState& state, bool handled, bool controlsGiven, bool lost,
                      bool queueEmpty, bool closeHeld);

class ClientCore {
public:
    ClientCore(ClientState& state, ClientOutput& out, ConnectionEvents& events);

    // The handler table: words are compared exactly; the table's part adds its words.
    net::Dispatcher& dispatcher() { return dispatcher_; }
    net::ReceiveQueue& receivedlist() { return receivedlist_; }

    // Runs after every "CMD_chat" line while seat 2 reads "Vodu" (the bot's remarks).
    void setKlottalk(std::function<void()> klottalk) { klottalk_ = std::move(klottalk); }

    // The name to log in with, sent when the host gives this client its seat; set when
    // this instance starts hosting or joining.
    void setLoginName(std::string name) { loginname_ = std::move(name); }

    // One tick of Timer1: takes one line off the queue and runs its handlers. Returns
    // whether a handler ran. An exception from a handler stops that one message.
    bool processsocktimer();
    // The phrase buttons' allowance, given back on the timer's ticks.
    chat::PhraseAllowance& allowance() { return allowance_; }
    // Timer1 has nothing to do while this is false.
    bool hasWork() const { return !receivedlist_.empty() || !allowance_.allowed(); }

    void sendloginfo(const std::string& payload);
    void newplayerinfo(const std::string& payload);
    void playerdisconnected(const std::string& payload);
    void chatrecieved(const std::string& payload);

private:
    void line(const std::string& text, Colour colour) { out_.addlinetochat(text, colour); }

    ClientState& state_;
    ClientOutput& out_;
    ConnectionEvents& events_;
    net::Dispatcher dispatcher_;
    net::ReceiveQueue receivedlist_{"receivedlist"};
    chat::PhraseAllowance allowance_;
    std::function<void()> klottalk_;
    std::string loginname_;
};

} // namespace pellamy::client
