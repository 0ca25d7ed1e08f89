// The computer player: seat 2 when nobody holds it, and every seat whose player watches.

#include "host/host_engine.h"

#include "host/expert_player.h"

#include "net/message.h"
#include "net/payload_reader.h"

namespace pellamy::host {

void HostEngine::justwatch(int from, const std::string& rest) {
    const auto fields = net::splitList(rest);
    const int seat = net::toNumber(fields[0]);
    const std::string mode = fields.size() > 1 ? fields[1] : std::string();
    // A player decides for their own seat; the hosting player for any seat. Every change
    // is announced to everybody, so it draws on the sender's allowance like a chat line.
    if (!validSeat(seat) || (seat != from && from != 1) || (mode != "1" && mode != "2") ||
        !mayRelay(from))
        return;
    if (mode == "2") {
        player(seat).watching = false;
        sendToAll(net::compose("CMD_justwatching", {seat, 2}));
    } else if (mode == "1") {
        player(seat).watching = true;
        sendToAll(net::compose("CMD_justwatching", {seat, 1}));
        if (gameon_ && seat == currentplayer_)
            cplay();
    }
}

void HostEngine::cplay() {
    switch (dice_[0] + dice_[1]) {
    case 2:
        cgetdice2();
        break;
    case 3:
        cgetdice3();
        break;
    case 4:
        cgetdice4();
        break;
    case 5:
        cgetdice5();
        break;
    case 6:
        cgetdice6();
        break;
    case 7:
        cgetdice7();
        break;
    case 8:
        cgetdice8();
        break;
    case 9:
        cgetdice9();
        break;
    case 10:
        cgetdice10();
        break;
    case 11:
        cgetdice11();
        break;
    case 12:
        cgetdice12();
        break;
    default:
        break;
    }
}

void HostEngine::setExpert(bool on) {
    if (on)
        ExpertValues::shared(); // worked out now rather than in the middle of a turn
    if (on != expert_)
        note(on ? "The computer plays as the expert" : "The computer plays from its table");
    expert_ = on;
}

std::optional<int> HostEngine::lowestSoFar(int seat) const {
    // Every seat plays once a round, so a finished turn's score stands unless its seat
    // changes hands; the seats still to play can only go lower.
    std::optional<int> lowest;
    for (int s = 1; s <= kSeatCount; ++s)
        if (s != seat && scored_[static_cast<std::size_t>(s)] &&
            (!lowest || player(s).score < *lowest))
            lowest = player(s).score;
    return lowest;
}

void HostEngine::cgetdice(int total) {
    const Combination* chosen = expert_ ? expertChoice(tiles_, total, lowestSoFar(currentplayer_))
                                        : tableChoice(tiles_, total);
    if (chosen == nullptr)
        return;
    std::string text = std::to_string(currentplayer_);
    for (int tile : *chosen)
        text += '+' + std::to_string(tile);
    closethem(text);
}

} // namespace pellamy::host
