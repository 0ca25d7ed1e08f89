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
    hadTurn_.fill(false);
    note("Game started by " + starter + ", " + std::to_string(markstowin_) + " marks to win");
    currentplayer_ = roll(1 + present);
    findplayer();
}

void HostEngine::findplayer() {
    // Seat 2 is always eligible: the computer plays it when nobody holds it.
    do {
        currentplayer_ =
            currentplayer_ >= kSeatCount || currentplayer_ < 0 ? 1 : currentplayer_ + 1;
    } while (!seated(currentplayer_) && currentplayer_ != 2);
    checkforroundover();
}

void HostEngine::checkforroundover() {
    // Rounds are counted from seat 1, the hosting player. A window-less host can lose the
    // player in seat 1 mid-game; the round then runs from seat 2, which the computer
    // always holds, so rounds still end and an empty seat 1 gains no marks.
    //
    // The round is over when the turn comes back to its first seat after that seat has
    // played in it. Turns are counted per round, not per game: when seat 1 leaves and seat
    // 2 becomes the first seat mid-round, seat 2 must still have its turn in this round.
    const int first = seated(1) ? 1 : 2;
    if (!hadTurn_[static_cast<std::size_t>(first)] || currentplayer_ != first) {
        startturn();
        return;
    }
    auto counts = [this](int seat) { return seat == 2 || seated(seat); };
    int lowest = first;
    for (int seat = first + 1; seat <= kSeatCount; ++seat)
        if (player(seat).score < player(lowest).score && counts(seat))
            lowest = seat;
    const int low = player(lowest).score;
    ++player(lowest).marks;
    std::string winners = std::to_string(lowest);
    for (int seat = 1; seat <= kSeatCount; ++seat) {
        if (seat != lowest && player(seat).score == low && (seat == first || counts(seat))) {
            ++player(seat).marks;
            winners += '+' + std::to_string(seat);
        }
    }
    sendToAll(composeRaw("CMD_roundwinner", winners));
    for (int seat = 1; seat <= kSeatCount; ++seat)
        player(seat).score = 0;
    hadTurn_.fill(false);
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
    hadTurn_[static_cast<std::size_t>(currentplayer_)] = true;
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
        // The round starts at seat 1; at a window-less host that seat may have been left
        // during the pause, and the next seat that plays starts instead.
        if (currentplayer_ == 2 || seated(currentplayer_))
            startturn();
        else
            findplayer();
        break;
    case PauseTag::None:
        break;
    }
}

} // namespace pellamy::host
