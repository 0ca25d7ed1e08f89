#include "client/client_core.h"

#include "chat/shown_text.h"
#include "net/limits.h"
#include "net/message.h"
#include "net/payload_reader.h"

#include <algorithm>

namespace pellamy::client {

ClientCore::ClientCore(ClientState& state, ClientOutput& out, ConnectionEvents& events)
    : state_(state), out_(out), events_(events) {
    dispatcher_.on("CMD_sendlogininfo", [this](const std::string& p) { sendloginfo(p); });
    dispatcher_.on("CMD_chat", [this](const std::string& p) {
        chatrecieved(p);
        if (state_.seats[2].name == "Vodu" && klottalk_)
            klottalk_();
    });
    dispatcher_.on("CMD_action", [this](const std::string& p) { chatrecieved(p); });
    dispatcher_.on("CMD_newplayerinfo", [this](const std::string& p) { newplayerinfo(p); });
    dispatcher_.on("CMD_havewrongversion", [this](const std::string& p) {
        line(chat::shownName(p) + " has a different version of the game then you.", kBlue);
    });
    dispatcher_.on("CMD_wrongversion", [this](const std::string&) {
        line("You have a differnt version of the game then the host.", kBlue);
    });
    dispatcher_.on("CMD_existingplayers", [this](const std::string& p) { newplayerinfo(p); });
    dispatcher_.on("CMD_playerdisconnected",
                   [this](const std::string& p) { playerdisconnected(p); });
    dispatcher_.on("CMD_full", [this](const std::string&) { events_.gamefull(); });
}

bool ClientCore::processsocktimer() {
    std::string lineText = receivedlist_.take();
    bool handled = false;
    try {
        handled = dispatcher_.dispatch(lineText);
    } catch (...) {
        allowance_.tick();
        throw;
    }
    allowance_.tick();
    return handled;
}

void ClientCore::sendloginfo(const std::string& payload) {
    state_.myseat = net::toNumber(payload);
    state_.loggedin = true;
    // The login name carries its own terminator, so the message ends in two; the empty
    // message between them is dropped by the host.
    out_.send(net::composeRaw("CMD_logininfo",
                              std::to_string(state_.myseat) + "+" + kVersion + "+" + loginname_));
}

void ClientCore::newplayerinfo(const std::string& payload) {
    net::PayloadReader reader(payload);
    const std::string seatText = reader.field();
    const int seat = net::toNumber(seatText);
    // Kept as the host keeps names, whatever this host sent.
    const std::string name = chat::shownName(reader.rest());

    if (seat == state_.myseat) {
        line("You are Connected.", kBlue);
        line("To view Quick Instructions press ctrl-i", kBlue);
        events_.loadinifile();
    } else {
        line(name + " is Connected.", kBlue);
        out_.playsound(GameSound::Entered);
    }

    if (seat > 6) {
        // One item per watching slot (7 to 9; a host has no others): a repeated
        // announcement replaces the slot's item, so a host cannot grow the list at will.
        if (seat > kLastWatchingSlot)
            return;
        std::erase_if(state_.spylist, [seat](const std::string& item) {
            return net::toNumber(std::string_view(item).substr(0, item.find(": "))) == seat;
        });
        state_.spylist.push_back(seatText + ": " + name);
        line(seat == state_.myseat ? std::string("You are spying.") : name + " is spying.", kBlue);
    } else if (SeatRow* row = state_.seat(seat)) {
        row->name = name;
        row->shown = true;
    }
}

void ClientCore::playerdisconnected(const std::string& payload) {
    net::PayloadReader reader(payload);
    const std::string seatText = reader.field();
    const int seat = net::toNumber(seatText);
    const std::string name = chat::shownName(reader.rest());

    if (SeatRow* row = state_.seat(seat)) {
        line(row->name + " disconnected.", kBlue);
        row->name = "<Waiting>";
        if (seatText == "2")
            row->name = "Vodu";
        row->watching = false;
    }
    auto& spies = state_.spylist;
    auto entry = std::find(spies.begin(), spies.end(), seatText + ": " + name);
    if (entry != spies.end()) {
        line(name + " has left.", kNavy);
        spies.erase(entry);
    }
}

void ClientCore::chatrecieved(const std::string& payload) {
    chat::ReceivedLine received = chat::chatrecieved(payload);
    // No host of ours sends a longer line; a hostile one is not given more of the display.
    line(chat::shownText(net::cutUtf8(received.text, net::limits::kHostMessageBytes)),
         received.colour);
}

TickOutcome afterTick(const ClientState& state, bool handled, bool controlsGiven, bool lost,
                      bool queueEmpty, bool closeHeld) {
    TickOutcome out;
    out.giveHostControls = handled && !state.ishost && state.hostPowers() && !controlsGiven;
    out.redraw = handled;
    // The messages that came before the close are shown before the window goes.
    out.close = lost && queueEmpty && !closeHeld;
    return out;
}

} // namespace pellamy::client
