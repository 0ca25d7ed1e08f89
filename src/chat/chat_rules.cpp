/*
 * Implements the chat line rules: splitting a shown line into head and rest, reading a received
 * payload's text and colour, deciding what Enter sends, the instruction lines and the phrase
 * allowance. Outgoing messages come from net::composeRaw with the seat, the cleaned text and a
 * colour written by colourToText, in the "text|colour" shape that chatrecieved splits.
 */
#include "chat/chat_rules.h"

#include "net/message.h"

namespace pellamy::chat {

LineParts splitHead(std::string_view text) {
    // The first colon ends the head. For example, "Ann: hi" gives head "Ann:" and rest " hi".
    std::size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return {{}, text};
    return {text.substr(0, colon + 1), text.substr(colon + 1)};
}

ReceivedLine chatrecieved(std::string_view payload) {
    // Only the first "|" splits the payload. "hi|clBlue" gives "hi" in blue, while "a|b|c" tries
    // to read "b|c" as a colour, fails and gives red.
    std::size_t bar = payload.find('|');
    if (bar == std::string_view::npos)
        return {std::string(payload), kRed};
    std::optional<Colour> colour = textToColour(payload.substr(bar + 1));
    return {std::string(payload.substr(0, bar)), colour.value_or(kRed)};
}

SendOutcome sendit(std::string_view text, bool loggedin, int myseat, Colour textColour,
                   Colour actionColour) {
    if (!loggedin)
        return {};
    SendOutcome out;
    out.clearBox = true;
    if (text.empty())
        return out;
    std::string seat = std::to_string(myseat);
    if (text.front() != '/') {
        out.message = net::composeRaw("CMD_chat", seat + "+" + net::cleanText(text) + "|" +
                                                      colourToText(textColour));
    } else if (text.substr(0, 3) == "/me") {
        // "/me hi" sends the action "hi", and "/me" alone sends an empty action. Any other "/"
        // text leaves message empty while clearBox stays true.
        std::string_view action = text.size() > 4 ? text.substr(4) : std::string_view{};
        out.message = net::composeRaw("CMD_action", seat + "+" + net::cleanText(action) + "|" +
                                                        colourToText(actionColour));
    }
    return out;
}

const std::array<std::string_view, 7> kQuickInstructions{
    "",
    "Roll the dice.",
    "Select(cover) as many numbers as you want that when added up they equal the sum of "
    "the dice.",
    "Your turn ends when you roll dice and there are no numbers that you can select to "
    "equal the sum.",
    "You receive points equal to the sum of the numbers left uncovered.",
    "The player with the lowest ROUND SCORE receives a mark.",
    "The first player to reach the number of marks selected by the host wins.",
};

bool PhraseAllowance::consume() {
    if (!allowed_)
        return false;
    allowed_ = false;
    return true;
}

void PhraseAllowance::tick() {
    if (allowed_)
        return;
    // The counter runs only while the allowance is taken. The 101st tick gives the allowance back
    // and resets the counter to 0.
    if (++counter_ > 100) {
        allowed_ = true;
        counter_ = 0;
    }
}

} // namespace pellamy::chat
