#pragma once
// The rules of the chat line: what a typed line sends, how a received line is shown, and
// the lines of the quick instructions.

#include "chat/colour_text.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace pellamy::chat {

inline constexpr std::string_view kEntryPrompt = "<Enter Chat Here>";

// A display line splits into a bold head (up to and including the first ":") and the
// plain rest. A line without ":" has an empty head.
struct LineParts {
    std::string_view head;
    std::string_view rest;
};
LineParts splitHead(std::string_view text);

// The text and colour of a received chat or action payload: the text before the first
// "|" in the colour written after it; no "|" or an unreadable colour gives red.
struct ReceivedLine {
    std::string text;
    Colour colour;
};
ReceivedLine chatrecieved(std::string_view payload);

// What pressing Enter in the entry box does.
struct SendOutcome {
    bool clearBox = false;              // the box is emptied
    std::optional<std::string> message; // the whole message to the host, if any
};
// Before the login nothing happens and the text stays; an empty box is just emptied;
// "/me" sends an action of the text after its first four characters; any other "/" text
// is dropped; everything else is a chat line. The text goes out as typed.
SendOutcome sendit(std::string_view text, bool loggedin, int myseat, Colour textColour,
                   Colour actionColour);

// The lines "Quick Instructions" adds to the chat, in order, the first one empty.
extern const std::array<std::string_view, 7> kQuickInstructions;

// The phrase buttons' rate limit: a click takes the allowance, and the client's queue
// timer gives it back on the 101st tick after.
class PhraseAllowance {
public:
    bool allowed() const { return allowed_; }
    // Takes the allowance; false (and no change) when it is not there.
    bool consume();
    // One tick of the client's queue timer.
    void tick();

private:
    bool allowed_ = true;
    int counter_ = 0;
};

} // namespace pellamy::chat
