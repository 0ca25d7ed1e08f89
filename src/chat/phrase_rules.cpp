/*
 * Holds the rules behind the phrase buttons, the sound menu and Vodu's remarks, as plain functions
 * over strings with no state of their own. Outgoing messages are built with net::composeRaw:
 * phraseClick sends phraseMessage only while the allowance permits, and soundMenuMessage builds a
 * CMD_playasound request. Received chatter sounds are split with net::PayloadReader and either
 * passed on to play or turned into a chat line through soundCaption, which matches soundName
 * results against kSoundMenu. klottalk reads seat labels through the caller's SeatLabel and picks
 * a remark with the caller's random function.
 */
#include "chat/phrase_rules.h"

#include "net/message.h"
#include "net/payload_reader.h"

#include <algorithm>
#include <cctype>

namespace pellamy::chat {

const std::array<std::string_view, kPhraseButtons> kBuiltInPhrases{
    "Way To Go!", "Good One!", "Nice Try!",         "Excellent!",          "Brilliant!",
    "Wow, WTG!",  "Thanks!",   "Way To Go Teamie!", "Good Game Everyone!", "/me waves \"Good-Bye\"",
};

Phrases phrasesFrom(const Phrases& stored) {
    Phrases out;
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = stored[i].empty() ? std::string(kBuiltInPhrases[i]) : stored[i];
    return out;
}

std::string keptPhrase(std::string_view typed) {
    std::string out;
    out.reserve(typed.size());
    for (char c : typed)
        if (c != net::kTerminator && c != '\r' && c != '\n')
            out += c;
    return out;
}

std::string phraseMessage(std::string_view phrase, int myseat, Colour actionColour) {
    const std::string seat = std::to_string(myseat);
    const std::string colour = colourToText(actionColour);
    // substr copes with phrases shorter than four characters; "/me" alone has no space and takes
    // the "says:" form.
    if (phrase.substr(0, 4) == "/me ")
        return net::composeRaw("CMD_action",
                               seat + "+" + net::cleanText(phrase.substr(4)) + "|" + colour);
    // For seat 3 and "Nice Try!" the payload is "3+ says: ", the cleaned phrase, "|" and the
    // colour text.
    return net::composeRaw("CMD_action", seat + "+ says: " + net::cleanText(phrase) + "|" + colour);
}

std::optional<std::string> phraseClick(PhraseAllowance& allowance, std::string_view phrase,
                                       int myseat, Colour actionColour) {
    if (!allowance.allowed())
        return std::nullopt;
    // The allowance is consumed only on the path that returns a message.
    std::string message = phraseMessage(phrase, myseat, actionColour);
    allowance.consume();
    return message;
}

const std::array<SoundEntry, 13> kSoundMenu{{
    {0, "<Cancel>"},
    {1, "Doh"},
    {2, "Cough"},
    {3, "Hello"},
    {4, "Thank You"},
    {5, "Where have you been?"},
    {6, "Snoring"},
    {7, "Sneezing"},
    {8, "Sorry"},
    {9, "Welcome"},
    {10, "Yeehaa"},
    {11, "Yippee"},
    {12, "Oh No"},
}};

std::string soundName(int number) {
    // Entry 12 is "wave12"; the names are lower case, so a lowered name can be compared with them
    // directly.
    return "wave" + std::to_string(number);
}

std::optional<std::string_view> soundCaption(std::string_view name) {
    auto lower = [](std::string_view text) {
        std::string out(text);
        for (char& c : out)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    };
    const std::string wanted = lower(name);
    // "<Cancel>" sends nothing, so it has no sound name to be found by.
    for (const SoundEntry& entry : kSoundMenu)
        if (entry.number > 0 && soundName(entry.number) == wanted)
            return entry.caption;
    return std::nullopt;
}

std::optional<std::string> soundMenuMessage(int number, bool loggedin, int myseat) {
    if (number == 0 || !loggedin)
        return std::nullopt;
    // Seat 2 choosing entry 5 sends "2+wave5+".
    return net::composeRaw("CMD_playasound",
                           std::to_string(myseat) + "+" + soundName(number) + "+");
}

ChatterSound playasound(std::string_view payload, bool chatterSounds, const SeatLabel& label) {
    net::PayloadReader reader(payload);
    // Seat first, then the sound name, in payload order.
    const std::string seat = reader.field();
    const std::string name = reader.field();
    ChatterSound out;
    if (chatterSounds) {
        // The name is passed on to play without being looked up in the menu or the seat being
        // checked.
        out.play = name;
        return out;
    }
    std::optional<std::string> who = label(seat);
    std::optional<std::string_view> caption = soundCaption(name);
    // If either is missing, both members stay empty and nothing is shown or played.
    if (who && caption)
        out.line = *who + ": <Chatter Sound> " + std::string(*caption);
    return out;
}

const std::array<std::string_view, 26> kRemarks{
    "I need a Pepsi",
    "I'm a bit confused",
    "Want to go to the Park?",
    "Excerise is a good thing.",
    "Tomorrow I'll be better.",
    "I don't think that is a good idea",
    "That is very wise of you",
    "I have played this game alot",
    "Now that's a strange picture!",
    "Where ya going with that hamburger?",
    "What are you going to do with that hairbrush?",
    "Have you seen Velda today?",
    "If you like this game, you should play Zorbel!",
    "Who is winning?",
    "Is your telephone ringing?",
    "A Star is born!",
    "That was a good movie.",
    "Who knows..",
    "I wish the kids would quiet down.",
    "I'm feeling lucky tonight.",
    "Will you come and play again sometime?",
    "I'm so happy you are here!",
    "Oh that is so nice of you!",
    "Hey, I found a penny!",
    "Have you ever seen a orange haired lizzard dude?",
    "My leg is on fire.",
};

std::optional<std::string> klottalk(const SeatLabel& label, const std::function<int(int)>& random) {
    // A seat 2 without a label gives nothing, which is not "Vodu"; likewise an unlabelled seat
    // among 3 to 6 is not "<Waiting>" and stops the remark.
    if (label("2") != "Vodu")
        return std::nullopt;
    for (const char* seat : {"3", "4", "5", "6"})
        if (label(seat) != "<Waiting>")
            return std::nullopt;
    const int n = static_cast<int>(kRemarks.size());
    // The clamp keeps the index in range whatever `random` returns: 26 picks 25, -1 picks 0.
    const int pick = std::clamp(random(n), 0, n - 1);
    return "Vodu the bot says: " + std::string(kRemarks[static_cast<std::size_t>(pick)]);
}

} // namespace pellamy::chat
