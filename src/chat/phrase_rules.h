#pragma once
// The phrase buttons, the chatter sounds and Vodu's remarks: what a phrase click sends,
// what the sound menu sends, how a received chatter sound is heard or read, and when the
// computer player answers the chat.

#include "chat/chat_rules.h"
#include "chat/colour_text.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pellamy::chat {

inline constexpr int kPhraseButtons = 10;
// A phrase field takes at most this many characters.
inline constexpr int kPhraseLength = 50;

// The phrases of buttons 1 to 10 until the settings give others; the tenth is the sound
// button's, only ever shown as its tooltip.
extern const std::array<std::string_view, kPhraseButtons> kBuiltInPhrases;

using Phrases = std::array<std::string, kPhraseButtons>;
// The buttons' phrases from the stored values: an empty value keeps the built-in phrase.
Phrases phrasesFrom(const Phrases& stored);

// A phrase as the editor keeps it: without the terminator byte and without line breaks,
// which would otherwise split or end the message it goes out in.
std::string keptPhrase(std::string_view typed);

// The message of a phrase: an action of the rest when it begins with "/me ", else the
// "says:" form of the whole phrase; both in the action colour.
std::string phraseMessage(std::string_view phrase, int myseat, Colour actionColour);

// A click on phrase buttons 1 to 9: the message to send, or nothing while the allowance
// is taken. A click that sends takes the allowance.
std::optional<std::string> phraseClick(PhraseAllowance& allowance, std::string_view phrase,
                                       int myseat, Colour actionColour);

// The sound menu, in its order: "<Cancel>" (number 0) and the twelve chatter sounds; the
// sound of entry n is named "wave" n.
struct SoundEntry {
    int number;
    std::string_view caption;
};
extern const std::array<SoundEntry, 13> kSoundMenu;
std::string soundName(int number);
// The caption of the entry whose name is `name` (letter case aside), if there is one.
std::optional<std::string_view> soundCaption(std::string_view name);

// An entry chosen from the sound menu: the message to send, or nothing for "<Cancel>" or
// before the login.
std::optional<std::string> soundMenuMessage(int number, bool loggedin, int myseat);

// The text of a seat's name label; nothing for a seat without a label.
using SeatLabel = std::function<std::optional<std::string>(std::string_view seat)>;

// A received chatter sound (payload: seat "+" sound name "+"): with chatter sounds on,
// the sound to play; otherwise the chat line that stands for it, when the seat has a name
// label and the name is a sound of the menu.
struct ChatterSound {
    std::optional<std::string> play;
    std::optional<std::string> line;
};
ChatterSound playasound(std::string_view payload, bool chatterSounds, const SeatLabel& label);

// Vodu's remarks, numbered 0 to 25.
extern const std::array<std::string_view, 26> kRemarks;

// After a chat line: Vodu's answer while he sits in seat 2 and seats 3 to 6 are empty,
// else nothing. `random(n)` gives a number from 0 to n - 1.
std::optional<std::string> klottalk(const SeatLabel& label, const std::function<int(int)>& random);

} // namespace pellamy::chat
