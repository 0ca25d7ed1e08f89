#pragma once
// Every key of section [Pellamy] of the settings file, declared once: the kind of value it
// holds, the value a missing entry stands for, the bounds a number is kept within, and
// what it is for. The settings' reading and writing, the windows that keep a setting and
// the manual page's list of settings (written from this table at build time) all take
// their facts from here, so a key cannot be spelt, bounded or documented two ways.
//
// A settings file is anybody's text: whatever it holds, a number is taken within its
// bounds (the nearest end of them), and unreadable text stands for the default.

#include "chat/phrase_rules.h"

#include <string>
#include <string_view>

namespace pellamy::client {

enum class SettingType {
    Number, // decimal digits, maybe signed
    Colour, // a colour name such as clBlack, or $ and eight hexadecimal digits
    Flag,   // true or false
    Text,   // any text on one line
};

struct SettingEntry {
    std::string_view key;
    SettingType type;
    // What a missing entry stands for (for a number, also an unreadable one).
    std::string_view fallback;
    // A number's bounds.
    int lowest = 0;
    int highest = 0;
    // A numbered run of keys: key1 to keyN; 0 for a single key.
    int count = 0;
    // What the entry is for, as the manual page says it (roff text). Empty: told together
    // with the entry before it.
    std::string_view manual;
};

// Far beyond any screen, far below any overflow.
inline constexpr int kMostPixels = 1 << 16;

inline constexpr SettingEntry kSettingTable[] = {
    {"Top", SettingType::Number, "3", -kMostPixels, kMostPixels, 0,
     "The main window's place and size, in pixels. A window that would lie off the screen "
     "is brought back onto it."},
    {"Left", SettingType::Number, "3", -kMostPixels, kMostPixels, 0, ""},
    {"Width", SettingType::Number, "716", 0, kMostPixels, 0, ""},
    {"Height", SettingType::Number, "555", 0, kMostPixels, 0, ""},
    {"Textsize", SettingType::Number, "8", 6, 72, 0,
     "The chat's text size in points; the Text Size menu offers 8, 10, 12 and 14."},
    {"Textcolor", SettingType::Colour, "clblack", 0, 0, 0,
     "The colours of the player's chat lines and actions: a colour name such as\n"
     ".B clBlack\n"
     "or\n"
     ".B $\n"
     "followed by eight hexadecimal digits."},
    {"Actioncolor", SettingType::Colour, "clblack", 0, 0, 0, ""},
    {"Playtoscore", SettingType::Number, "5", 3, 10, 0, "The marks a game is played to."},
    {"Playsounds", SettingType::Flag, "true", 0, 0, 0,
     "Game sounds and the sounds other players send."},
    {"ChatterSounds", SettingType::Flag, "true", 0, 0, 0, ""},
    {"Expertbot", SettingType::Flag, "false", 0, 0, 0,
     "Whether Vodu, the computer player of a table this game hosts, plays as the expert."},
    {"Phrase", SettingType::Text, "", 0, 0, chat::kPhraseButtons,
     "The texts of the phrase buttons; an empty value keeps the built-in phrase."},
    {"Playername", SettingType::Text, "", 0, 0, 0,
     "The name the \\(lqHost or Join a Table\\(rq window and invitation links use, and the "
     "name of a solo game."},
    {"Lastaddresses", SettingType::Text, "", 0, 0, 0,
     "The last five table addresses joined, newest first, separated by commas."},
    {"OpenRouterPort", SettingType::Flag, "false", 0, 0, 0,
     "Whether a table this game hosts asks the home router to let players from the "
     "internet in."},
    {"LobbyServer", SettingType::Text, "lobby.orbeck.invalid", 0, 0, 0,
     "The server the lobby download window fetches from (host or host:port)."},
    {"LobbyProgram", SettingType::Text, "orbecklobby", 0, 0, 0,
     "The lobby program that \\(lqPlay with Others\\(rq starts, looked up beside the program "
     "and then on\n"
     ".BR PATH ."},
};

// The entry of that key; a key the table does not hold does not compile.
consteval const SettingEntry& setting(std::string_view key) {
    for (const SettingEntry& entry : kSettingTable)
        if (entry.key == key)
            return entry;
    throw "no such setting";
}

// A number's default as a number.
constexpr int fallbackNumber(const SettingEntry& entry) {
    int value = 0;
    bool negative = false;
    for (char c : entry.fallback) {
        if (c == '-')
            negative = true;
        else
            value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}
consteval int fallbackNumber(std::string_view key) {
    return fallbackNumber(setting(key));
}

// The key of the n-th entry (from 1) of a numbered run.
std::string numberedKey(const SettingEntry& entry, int n);

// The manual page's list of settings, in roff: a tagged paragraph for each entry (and the
// entries told with it), its values, its default and bounds.
std::string settingsManual();

} // namespace pellamy::client
