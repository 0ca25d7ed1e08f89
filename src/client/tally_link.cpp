/*
 * Passes each finished game or perfect-turn count to the tally records, then calls the changed
 * callback, if one is set, with true after a game and false after a column increase.
 */
#include "client/tally_link.h"

#include "tally/tally_records.h"

namespace pellamy::client {

void TallyLink::addgame(bool localPlayerWon, const std::string& winnerCaption) {
    std::array<std::string, 6> captions;
    // Seats 1 to 6 fill captions 0 to 5, so seat n lands in captions[n - 1].
    for (int seat = 1; seat <= 6; ++seat)
        captions[static_cast<std::size_t>(seat - 1)] =
            state_.seats[static_cast<std::size_t>(seat)].name;
    std::vector<std::string> seated;
    // The seated list is whatever names the checklist built from these captions and the local seat
    // yields.
    for (const tally::CheckItem& item : records_.loadchecklist(captions, state_.myseat))
        seated.push_back(item.name);
    records_.addgame(localPlayerWon ? tally::Winner::localPlayer()
                                    : tally::Winner::opponent(winnerCaption),
                     seated);
    if (changed_)
        changed_(true);
}

void TallyLink::addtomineincrease(int column) {
    records_.addtomineincrease(column);
    if (changed_)
        changed_(false);
}

} // namespace pellamy::client
