// The rules: starting a game, passing turns, rolling, covering tiles, scoring rounds and
// declaring the winner, paced by the pause timer.

#include "host/host_engine.h"

#include "net/message.h"
#include "net/payload_reader.h"

namespace pellamy::host {

using net::compose;
using net::composeRaw;
using net::PayloadReader;

std::string HostEngine::seatLabel(int seat) const {
    std::string label = "Seat " + std::to_string(seat);
    if (validSeat(seat) && !player(seat).name.empty())
        label += " (" + player(seat).name + ")";
    return label;
}

int HostEngine::roll(int n) {
    if (n <= 0 || !random_)
        return 0;
    const int r = random_(n);
    return r >= 0 && r < n ? r : ((r % n) + n) % n;
}

bool HostEngine::playedByComputer(int seat) const {
    return validSeat(seat) && (!seated(seat) || player(seat).watching);
}

void HostEngine::schedule(PauseTag tag, int count) {
    pauseTag_ = tag;
    pausecount_ = count;
    if (!pauseRunning_) {
        pauseRunning_ = true;
        actions_.startPause();
    }
}

void HostEngine::stopPause() {
    if (pauseRunning_) {
        pauseRunning_ = false;
        actions_.stopPause();
    }
}

void HostEngine::startgame(int from, const std::string& rest) {
    // Only the hosting player starts (or restarts) a game.
    if (from != 1)
        return;
    // Both fields are read before anything changes, so a start that does not parse
    // leaves a running game, or the idle table, as it was. The marks are a count: a
    // signed number is refused like any other that is not one.
    const auto fields = net::splitList(rest);
    const std::string starter = net::peerText(fields[0], net::limits::kNameBytes);
    const int marks = net::toUnsigned(fields.size() > 1 ? std::string_view(fields[1]) : "");
    // A start is announced to everybody and deals a new game: it draws on the allowance.
    if (!mayRelay(from))
        return;

    gameon_ = true;
    stopPause();
    markstowin_ = marks;
    sendToAll(compose("CMD_startgame", {starter, markstowin_, ""}));
    tiles_ = openTiles();
    int present = 0;
    for (int seat = 1; seat <= kSeatCount; ++seat) {
        tplayer& p = player(seat);
        p.score = kNotScored;
        p.watching = false;
        p.turns = 0;
        p.marks = 0;
        if (seated(seat))
            ++present;
    }
    roundFirst_ = 0;
    scored_.fill(false);
    note("Game started by " + starter + ", " + std::to_string(markstowin_) + " marks to win");
    currentplayer_ = roll(1 + present);
    findplayer();
}

bool HostEngine::inPlay(int seat) const {
    // Seat 2 is always in play: the computer plays it when nobody holds it.
    return seat == 2 || (validSeat(seat) && seated(seat));
}

void HostEngine::findplayer() {
    // The next seat in play, unless the turn comes back to the round's first place before
    // it: then every seat in play has had its turn, whether or not that first seat is
    // still held. Seat 2 is always in play, so one lap always ends the search.
    for (int step = 0; step < kSeatCount; ++step) {
        currentplayer_ =
            currentplayer_ >= kSeatCount || currentplayer_ < 1 ? 1 : currentplayer_ + 1;
        if (currentplayer_ == roundFirst_ || inPlay(currentplayer_))
            break;
    }
    checkforroundover();
}

void HostEngine::checkforroundover() {
    // A round is one turn for each seat in play, in seat order from the seat it starts
    // with (the random one in the first round, seat 1 or the next seat in play later). A
    // seat taken after its place has passed plays from the next round.
    if (currentplayer_ != roundFirst_) {
        if (roundFirst_ == 0)
            roundFirst_ = currentplayer_;
        startturn();
        return;
    }
    // Only a turn its present occupant finished in this round earns a seat a mark.
    std::optional<int> low;
    for (int seat = 1; seat <= kSeatCount; ++seat)
        if (scored_[static_cast<std::size_t>(seat)] && (!low || player(seat).score < *low))
            low = player(seat).score;
    std::string winners;
    for (int seat = 1; seat <= kSeatCount; ++seat) {
        if (low && scored_[static_cast<std::size_t>(seat)] && player(seat).score == *low) {
            ++player(seat).marks;
            winners += (winners.empty() ? "" : "+") + std::to_string(seat);
        }
    }
    if (winners.empty()) {
        // An empty winner list would reach clients as a seat number that does not parse.
        sendToAll(composeRaw(
            "CMD_action", "No mark this round: nobody at the table finished a turn in it.|clBlue"));
        note("No mark this round: no seat finished a turn in it");
    } else {
        sendToAll(composeRaw("CMD_roundwinner", winners));
    }
    for (int seat = 1; seat <= kSeatCount; ++seat)
        player(seat).score = 0;
    scored_.fill(false);
    roundFirst_ = 0;
    if (!checkforwin())
        schedule(PauseTag::NextRound, 5);
}

bool HostEngine::checkforwin() {
    int threshold = markstowin_;
    int candidate = 0;
    for (int seat = 1; seat <= kSeatCount; ++seat) {
        if (player(seat).marks >= threshold) {
            candidate = seat;
            threshold = player(seat).marks;
        }
    }
    if (candidate == 0)
        return false;
    // A tie at the top plays another round.
    for (int seat = 1; seat <= kSeatCount; ++seat)
        if (seat != candidate && player(seat).marks == player(candidate).marks)
            return false;
    sendToAll(compose("CMD_winner", {candidate, ""}));
    gameon_ = false;
    note(seatLabel(candidate) + " wins the game");
    return true;
}

void HostEngine::startturn() {
    ++player(currentplayer_).turns;
    tiles_ = openTiles();
    sendToAll(compose("CMD_nextplayer", {currentplayer_}));
    getdice();
    if (currentplayer_ == 2 || (seated(currentplayer_) && player(currentplayer_).watching))
        schedule(PauseTag::ComputerMove, 2);
}

void HostEngine::getdice() {
    dice_ = {roll(6) + 1, roll(6) + 1};
    sendToAll(compose("CMD_placedice", {1, dice_[0], 2, dice_[1], ""}));
    if (canmove(tiles_, dice_[0] + dice_[1])) {
        if (playedByComputer(currentplayer_))
            schedule(PauseTag::ComputerMove, 1);
        return;
    }
    sendToAll(compose("CMD_notvalid", {currentplayer_, 2, ""}));
    int open = 0;
    for (int tile = 1; tile <= kTileCount; ++tile)
        if (tiles_[static_cast<std::size_t>(tile)] != 'o')
            open += tile;
    endTurn(currentplayer_, open);
}

void HostEngine::endTurn(int seat, int points) {
    player(seat).score = points;
    scored_[static_cast<std::size_t>(seat)] = true;
    sendToAll(compose("CMD_scores", {seat, points, points, ""}));
    schedule(PauseTag::NextPlayer, 3);
}

void HostEngine::closethem(const std::string& text, int requester) {
    // Between games there is no turn to play, whatever seat last had one.
    if (!gameon_)
        return;
    PayloadReader reader(text);
    const int seat = reader.number();
    if (seat != currentplayer_ || !validSeat(seat))
        return;
    const std::string listed = reader.rest();
    const std::vector<int> chosen = reader.numberList();
    for (int tile : chosen)
        if (tile < 1 || tile > kTileCount)
            return;
    // Each tile counts once and only while it is open, so no roll shuts more than it shows.
    Tiles after = tiles_;
    bool valid = !chosen.empty();
    int sum = 0;
    for (int tile : chosen) {
        char& state = after[static_cast<std::size_t>(tile)];
        if (state != 'u')
            valid = false;
        state = 'o';
        sum += tile;
    }
    if (!valid || sum != dice_[0] + dice_[1]) {
        if (requester == 0 || mayRelay(requester))
            sendToAll(compose("CMD_notvalid", {seat, 1, ""}));
        return;
    }
    tiles_ = after;
    // The tiles go out as listed; a listing padded beyond any honest one (leading zeros,
    // say) goes out in its plain form.
    std::string shown = listed;
    if (shown.size() > 64) {
        shown.clear();
        for (int tile : chosen)
            shown += (shown.empty() ? "" : "+") + std::to_string(tile);
    }
    sendToAll(composeRaw("CMD_closeit", shown));
    for (int tile = 1; tile <= kTileCount; ++tile) {
        if (tiles_[static_cast<std::size_t>(tile)] != 'o') {
            getdice();
            return;
        }
    }
    endTurn(seat, 0);
}

std::string HostEngine::scoreList() const {
    std::string list;
    for (int seat = 1; seat <= kSeatCount; ++seat) {
        const tplayer& p = player(seat);
        list += '+' + std::to_string(seat) + '+' +
                std::to_string(p.score == kNotScored ? 0 : p.score) + '+' + std::to_string(p.marks);
    }
    return list;
}

void HostEngine::seatChanged(int seat) {
    if (!gameon_ || !validSeat(seat))
        return;
    const auto index = static_cast<std::size_t>(seat);
    if (scored_[index]) {
        // The turn belonged to whoever held the seat before: it earns the seat nothing
        // now, and its score leaves every board, which shows 0 for a seat still without
        // a turn in the round.
        scored_[index] = false;
        player(seat).score = kNotScored;
        sendToAllBut(seat, "CMD_updatescores" + scoreList() + net::kTerminator);
    }
    int seats = 0;
    for (int s = 1; s <= kSeatCount; ++s)
        if (inPlay(s))
            ++seats;
    if (seats < 2)
        endWithoutWinner();
}

void HostEngine::endWithoutWinner() {
    // Nobody wins a game against nobody: it ends here, no winner is announced, so no
    // tally counts it, and the table waits for a new start.
    stopPause();
    gameon_ = false;
    currentplayer_ = 0;
    roundFirst_ = 0;
    scored_.fill(false);
    sendToAll(composeRaw("CMD_action", "The game is over without a winner: fewer than two "
                                       "players are left at the table.|clBlue"));
    note("The game ends without a winner: fewer than two seats are in play");
}

void HostEngine::timerpauseTimer() {
    if (!pauseRunning_)
        return;
    if (--pausecount_ >= 1)
        return;
    stopPause();
    switch (pauseTag_) {
    case PauseTag::NextPlayer:
        findplayer();
        break;
    case PauseTag::ComputerMove:
        // A human who took the seat or stopped watching meanwhile keeps the turn.
        if (playedByComputer(currentplayer_))
            cplay();
        break;
    case PauseTag::NextRound:
        sendToAll(compose("CMD_clearscores", {""}));
        // The round starts at seat 1; at a window-less host that seat may be empty, and
        // the next seat in play starts instead.
        currentplayer_ = 0;
        findplayer();
        break;
    case PauseTag::None:
        break;
    }
}

} // namespace pellamy::host
