// Slots, logins, disconnects, kicks and the relays of chat, actions, sounds and slides.

#include "host/host_engine.h"

#include "net/dispatch.h"
#include "net/message.h"
#include "net/payload_reader.h"

#include <algorithm>
#include <chrono>
#include <exception>

namespace pellamy::host {

using net::compose;
using net::composeRaw;
using net::PayloadReader;

namespace {

// Fields by position; the last field of a message may or may not carry a trailing "+".
int numberAt(const std::vector<std::string>& fields, std::size_t index) {
    return net::toNumber(index < fields.size() ? std::string_view(fields[index])
                                               : std::string_view());
}

std::int64_t steadyMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A relayed chat or action text: "text|colour". The text is cut, and the colour behind
// the last "|" kept, so a line typed to the full length keeps its colour.
std::string relayedText(std::string_view text) {
    constexpr std::size_t kColourRoom = 32;
    const std::size_t bar = text.rfind('|');
    if (bar == std::string_view::npos || text.size() - bar > kColourRoom)
        return net::peerText(text, net::limits::kTextBytes);
    return net::peerText(text.substr(0, bar), net::limits::kTextBytes) +
           net::peerText(text.substr(bar), kColourRoom);
}

} // namespace

HostEngine::HostEngine(HostActions& actions, RandomSource random, MillisecondClock clock)
    : actions_(actions), random_(std::move(random)),
      clock_(clock ? std::move(clock) : MillisecondClock(steadyMilliseconds)) {}

void HostEngine::setRandomSource(RandomSource random) {
    random_ = std::move(random);
}

// --- Connections -----------------------------------------------------------------------

int HostEngine::chooseSlot() const {
    if (slotcount_ == 0)
        return 1;
    for (int slot = 1; slot <= slotcount_; ++slot)
        if (!players_[static_cast<std::size_t>(slot)].connected)
            return slot;
    return slotcount_ >= kLastSlot ? kFullSlot : slotcount_ + 1;
}

bool HostEngine::admitsWaiting(const std::string& address) const {
    int waiting = 0;
    for (int slot = 1; slot <= kLastSlot; ++slot)
        if (player(slot).connected && !player(slot).loggedin && this->address(slot) == address)
            ++waiting;
    return waiting < net::limits::kWaitingLoginsPerAddress;
}

void HostEngine::seat(int slot, const std::string& address) {
    if (!validSlot(slot) || player(slot).connected)
        return;
    slotcount_ = std::max(slotcount_, slot);
    // The slot's other fields stay: a newcomer inherits the seat's score, marks and turns.
    player(slot).connected = true;
    player(slot).loggedin = false;
    Link& link = links_[static_cast<std::size_t>(slot)];
    link = Link{};
    link.address = address;
    forgetIdleAllowances();
    actions_.sendTo(slot, compose("CMD_sendlogininfo", {slot}));
}

std::string HostEngine::fullMessage() {
    return compose("CMD_full", {""});
}

void HostEngine::connectionClosed(int slot) {
    if (!validSlot(slot))
        return;
    tplayer& p = player(slot);
    const bool wasConnected = p.connected;
    const bool wasSeated = seated(slot);
    // Whatever the connection still had queued goes with it: a later occupant of the slot
    // must not inherit requests it never made.
    SlotQueue& waiting = queues_[static_cast<std::size_t>(slot)];
    queuedLines_ -= waiting.lines.size();
    waiting = {};
    if (wasConnected) {
        // The table never heard of a connection that did not log in, so it hears nothing
        // of its going either.
        if (wasSeated)
            sendToAllBut(slot, compose("CMD_playerdisconnected", {slot, p.name}));
        if (const long held = links_[static_cast<std::size_t>(slot)].drops.takeHeldBack())
            note("Slot " + std::to_string(slot) + ": " + std::to_string(held) +
                 " more messages dropped since the last report");
        note("Slot " + std::to_string(slot) +
             (p.name.empty() ? std::string() : " (" + p.name + ")") + " disconnected");
    }
    p.connected = false;
    p.loggedin = false;
    p.name.clear();
    if (wasSeated)
        seatChanged(slot);
    // A second report of the same close must not move the turn on twice, and a
    // connection that never logged in held no turn (the computer plays seat 2 meanwhile).
    if (!wasSeated || !gameon_ || slot != currentplayer_)
        return;
    // Between rounds the departed seat holds no turn: the pause runs out as it would
    // have, clears the scores and starts the next round at the next seat that plays.
    if (pauseRunning_ && pauseTag_ == PauseTag::NextRound)
        return;
    if (slot == 2)
        cplay();
    if (gameon_ && slot == currentplayer_) {
        // The turn passes on now, so a countdown still running for the departed seat
        // (its end of turn, its computer move) must not pass it on a second time. Seat 1
        // too: at a window-less host the table plays on after its first player left.
        stopPause();
        findplayer();
    }
}

void HostEngine::shutdown() {
    stopPause();
    gameon_ = false;
    queues_.fill({});
    queuedLines_ = 0;
    for (tplayer& p : players_) {
        p.connected = false;
        p.loggedin = false;
        p.name.clear();
    }
}

void HostEngine::note(const std::string& line) {
    // Peer texts in the line are already cut; this shows what is left of their controls.
    actions_.log(net::logQuote(line, line.size()));
}

void HostEngine::dropped(int slot, const std::string& why) {
    if (!validSlot(slot))
        return;
    if (const long told = links_[static_cast<std::size_t>(slot)].drops.count(clock_()))
        note("Slot " + std::to_string(slot) + ": " + why + DropLog::more(told));
}

// --- Queue -----------------------------------------------------------------------------

void HostEngine::received(int slot, std::string line) {
    if (!validSlot(slot) || !player(slot).connected)
        return;
    SlotQueue& waiting = queues_[static_cast<std::size_t>(slot)];
    if (waiting.lines.size() >= static_cast<std::size_t>(kMaxQueuedPerSlot) ||
        waiting.bytes + line.size() > kMaxQueuedBytesPerSlot) {
        note("Slot " + std::to_string(slot) + " floods the table; its connection is closed");
        actions_.closeSlot(slot);
        return;
    }
    waiting.bytes += line.size();
    waiting.lines.push_back(std::move(line));
    ++queuedLines_;
}

void HostEngine::socktimerTimer() {
    if (queuedLines_ == 0)
        return;
    const int first = nextQueue_;
    bool leading = true;
    // A line handled here may close another connection (a kick, a flood) and empty its
    // queue, so each queue is looked at when its turn in the tick comes.
    for (int step = 0; step < kLastSlot && queuedLines_ > 0; ++step) {
        const int from = (first - 1 + step) % kLastSlot + 1;
        if (queues_[static_cast<std::size_t>(from)].lines.empty())
            continue;
        // The next tick begins after the connection that led this one.
        if (leading)
            nextQueue_ = from >= kLastSlot ? 1 : from + 1;
        leading = false;
        handleLine(from);
    }
}

void HostEngine::handleLine(int from) {
    SlotQueue& waiting = queues_[static_cast<std::size_t>(from)];
    std::string line = std::move(waiting.lines.front());
    waiting.lines.pop_front();
    waiting.bytes -= line.size();
    --queuedLines_;
    try {
        dispatch(from, line);
    } catch (const std::exception& e) {
        dropped(from, std::string("message dropped: ") + e.what());
    } catch (...) {
        dropped(from, "message dropped");
    }
}

void HostEngine::dispatch(int from, const std::string& line) {
    if (!validSlot(from) || !player(from).connected)
        return;
    net::CommandLine cmd = net::splitCommand(line);
    if (cmd.word.empty())
        return;
    const std::string& rest = cmd.rest;
    if (!player(from).loggedin && cmd.word != "CMD_logininfo") {
        dropped(from, "a request before its login is dropped");
        return;
    }
    if (cmd.word == "CMD_logininfo")
        receivedlogininfo(from, rest);
    else if (cmd.word == "CMD_kickhim")
        kickhim(from, rest);
    else if (cmd.word == "CMD_chat")
        chat(from, rest);
    else if (cmd.word == "CMD_action")
        action(from, rest);
    else if (cmd.word == "CMD_startgame")
        startgame(from, rest);
    else if (cmd.word == "CMD_justwatch")
        justwatch(from, rest);
    else if (cmd.word == "CMD_slide")
        slide(from, rest);
    else if (cmd.word == "CMD_closethem") {
        // The seat named must be the sender's own.
        if (PayloadReader(rest).number() == from)
            closethem(rest, from);
    } else if (cmd.word == "CMD_playasound")
        playasound(from, rest);
}

// --- Sending ---------------------------------------------------------------------------

void HostEngine::sendTo(int slot, const std::string& message) {
    if (validSlot(slot) && player(slot).connected)
        actions_.sendTo(slot, message);
}

void HostEngine::sendToAll(const std::string& message) {
    for (int slot = 1; slot <= slotcount_; ++slot)
        sendTo(slot, message);
}

void HostEngine::sendToAllBut(int except, const std::string& message) {
    for (int slot = 1; slot <= slotcount_; ++slot)
        if (slot != except)
            sendTo(slot, message);
}

// --- Login -----------------------------------------------------------------------------

void HostEngine::receivedlogininfo(int from, const std::string& rest) {
    PayloadReader reader(rest);
    const int slot = reader.number();
    const std::string version = reader.field();
    // The name goes to every screen and into every tally: one line, of a sensible length.
    const std::string name = net::peerText(reader.rest(), net::limits::kNameBytes);
    if (slot != from)
        return;
    tplayer& newcomer = player(slot);
    // A connection logs in once: a repeated login would have every client announce the
    // player again, with its sound.
    if (newcomer.loggedin) {
        Link& link = links_[static_cast<std::size_t>(slot)];
        if (!link.secondLoginNoted)
            note("Slot " + std::to_string(slot) + " (" + newcomer.name +
                 ") logged in again; that and any further login of it are ignored");
        link.secondLoginNoted = true;
        return;
    }
    newcomer.name = name;
    newcomer.connected = true;
    newcomer.loggedin = true;
    // A turn the seat's previous occupant played no longer counts for it.
    seatChanged(slot);
    note(name + " logged in to slot " + std::to_string(slot) +
         (version == kVersion ? std::string() : " with version " + net::logQuote(version, 16)));

    sendToAll(compose("CMD_newplayerinfo", {slot, name}));
    // Connections still waiting for their login are not listed: the table learns of them
    // when they log in.
    for (int other = 1; other <= slotcount_; ++other)
        if (other != slot && seated(other))
            sendTo(slot, compose("CMD_existingplayers", {other, player(other).name}));

    if (version != kVersion) {
        sendTo(1, compose("CMD_havewrongversion", {name}));
        sendTo(slot, compose("CMD_wrongversion", {""}));
    }

    if (gameon_) {
        sendTo(slot,
               compose("CMD_gamestats", {currentplayer_, dice_[0], dice_[1], markstowin_, ""}));
        sendTo(slot, "CMD_updatescores" + scoreList() + net::kTerminator);
    }
}

// --- Kick ------------------------------------------------------------------------------

void HostEngine::kickhim(int from, const std::string& rest) {
    const auto fields = net::splitList(rest);
    const int requester = numberAt(fields, 0);
    const int target = numberAt(fields, 1);
    // Only the hosting player may remove others, and only from its own connection.
    if (requester != 1 || from != 1 || !validSlot(target))
        return;
    if (player(target).connected) {
        note("Slot " + std::to_string(target) + " removed by the host");
        actions_.closeSlot(target);
    }
}

// --- Relays ----------------------------------------------------------------------------

void HostEngine::chat(int from, const std::string& rest) {
    PayloadReader reader(rest);
    if (reader.number() != from || !mayRelay(from))
        return;
    sendToAll(composeRaw("CMD_chat", player(from).name + " chats: " + relayedText(reader.rest())));
}

void HostEngine::action(int from, const std::string& rest) {
    PayloadReader reader(rest);
    if (reader.number() != from || !mayRelay(from))
        return;
    sendToAll(composeRaw("CMD_action", player(from).name + " " + relayedText(reader.rest())));
}

void HostEngine::playasound(int from, const std::string& rest) {
    PayloadReader reader(rest);
    if (reader.number() != from || !mayRelay(from))
        return;
    sendToAll(
        composeRaw("CMD_playasound", std::to_string(from) + "+" +
                                         net::peerText(reader.rest(), net::limits::kTextBytes)));
}

bool HostEngine::mayRelay(int slot) {
    constexpr std::int64_t kFull = net::limits::kChatBurst * kRelayLine;
    const std::int64_t now = clock_();
    const std::string& from = address(slot);
    // An address heard of for the first time (or again after a long quiet) has its whole
    // burst.
    RelayAllowance& allowance =
        allowances_.try_emplace(from, RelayAllowance{kFull, now}).first->second;
    const std::int64_t elapsed = std::max<std::int64_t>(0, now - allowance.lastMs);
    allowance.lastMs = now;
    allowance.milliTokens = std::min<std::int64_t>(
        kFull, allowance.milliTokens + elapsed * net::limits::kChatLinesPerSecond);
    if (allowance.milliTokens >= kRelayLine) {
        allowance.milliTokens -= kRelayLine;
        return true;
    }
    dropped(slot, from + " sends more than " + std::to_string(net::limits::kChatLinesPerSecond) +
                      " lines a second for everybody; lines are dropped");
    return false;
}

void HostEngine::forgetIdleAllowances() {
    const std::int64_t cutoff = clock_() - net::limits::kAllowanceMemory.count();
    std::erase_if(allowances_,
                  [cutoff](const auto& entry) { return entry.second.lastMs < cutoff; });
}

void HostEngine::slide(int from, const std::string& rest) {
    PayloadReader reader(rest);
    if (reader.number() != from || from != currentplayer_)
        return;
    const std::string relayed = reader.rest();
    // Only a well-formed tile movement goes out to the other clients.
    const auto fields = net::splitList(relayed);
    if (fields.size() < 2 || (fields[0] != "up" && fields[0] != "down"))
        return;
    const int tile = net::toNumber(fields[1]);
    if (tile < 1 || tile > kTileCount || !mayRelay(from))
        return;
    // Passed on in its plain form, so nothing the sender added behind it travels along.
    sendToAllBut(from, compose("CMD_slide", {fields[0], tile, ""}));
}

} // namespace pellamy::host
