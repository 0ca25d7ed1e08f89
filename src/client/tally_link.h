#pragma once
// Hands the client's finished games and perfect turns to the tally records, with the
// opponents seated at the table when the game ended.

#include "client/client_state.h"
#include "client/table_model.h"

#include <functional>

namespace pellamy::tally {
class TallyRecords;
}

namespace pellamy::client {

class TallyLink : public TallyRecorder {
public:
    TallyLink(const ClientState& state, tally::TallyRecords& records)
        : state_(state), records_(records) {}

    void addgame(bool localPlayerWon, const std::string& winnerCaption) override;
    void addtomineincrease(int column) override;

    // Called after every count, so that the tally window can show it; gameFinished tells
    // a finished game from a perfect turn.
    void setChanged(std::function<void(bool gameFinished)> changed) {
        changed_ = std::move(changed);
    }

private:
    const ClientState& state_;
    tally::TallyRecords& records_;
    std::function<void(bool)> changed_;
};

} // namespace pellamy::client
