#pragma once
// The player's settings (section "Pellamy" of "orbecklobby.ini"), the launch modes read
// from the command line, and where the main window goes.

#include "chat/colour_text.h"
#include "client/setting_table.h"
#include "platform/profile_text.h"

#include <array>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pellamy::client {

inline constexpr const char* kSettingsFile = "orbecklobby.ini";
inline constexpr const char* kSettingsSection = "Pellamy";

// A window placement: left and top edge, width and height, in pixels.
struct Bounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Bounds&, const Bounds&) = default;
};

inline constexpr Bounds kDefaultBounds{fallbackNumber("Left"), fallbackNumber("Top"),
                                       fallbackNumber("Width"), fallbackNumber("Height")};

// What the settings file may set, whoever wrote it: a number outside its range is taken
// as the nearest end of it (setting_table.h), a phrase longer than a relayed text is cut.
inline constexpr int kSmallestTextSize = setting("Textsize").lowest;
inline constexpr int kLargestTextSize = setting("Textsize").highest;

// Where a window goes on a screen whose free area (without panels) is `area`: no larger
// than the area, and placed so that the start of its title bar, at its top left, lies on
// it and can be taken with the mouse.
Bounds keptOnScreen(const Bounds& wanted, const Bounds& area);

// The values kept in the settings file. Until the file is read they hold the look the
// main window starts with; after, each lies within its bounds.
struct SettingsValues {
    Bounds bounds = kDefaultBounds;
    int textsize = fallbackNumber("Textsize");
    chat::Colour textcolor = chat::kBlack;
    chat::Colour actioncolor = chat::kBlack;
    std::array<std::string, 10> phrases{}; // empty keeps the built-in phrase
    int playtoscore = fallbackNumber("Playtoscore");
    bool playsounds = true;
    bool chattersounds = false;
    bool expertbot = false; // the hosted table's computer player plays as the expert
};

// Which entries a save writes; a save before the file was read writes only those changed.
enum class SettingKey {
    Textsize,
    Textcolor,
    Actioncolor,
    Placement,
    Playtoscore,
    Playsounds,
    ChatterSounds,
    Expertbot
};

class Settings {
public:
    SettingsValues& values() { return values_; }
    const SettingsValues& values() const { return values_; }
    bool loaded() const { return loaded_; }

    // loadinifile: every key with its default. Returns the values read.
    const SettingsValues& load(const platform::ProfileStore& store);
    // Records that the player changed an entry (so that an early save writes it).
    void changed(SettingKey key) { changed_.insert(key); }
    // saveinifile: after the load every entry is written in the fixed order; before it,
    // only the entries changed in this run, so the file keeps what it held.
    void save(platform::ProfileStore& store) const;

private:
    SettingsValues values_;
    bool loaded_ = false;
    std::set<SettingKey> changed_;
};

// The entry in section [Pellamy] as written, or its default when it is missing.
std::string readSetting(const platform::ProfileStore& store, const SettingEntry& entry);
void writeSetting(platform::ProfileStore& store, const SettingEntry& entry, std::string_view value);

// The phrase editor's save: Phrase1 to Phrase10 in order, in section "pellamy" (the same
// section, whatever the letter case the file gives it).
void savePhrases(platform::ProfileStore& store, const std::array<std::string, 10>& phrases);

// The check mark of a sound option: checked unless the value is exactly "false".
bool checkedUnlessFalse(const std::string& value);

// What a close saves: nothing when the window stands where it was last read or saved;
// otherwise its placement, 15 pixels narrower (lower) when it is wider (taller) than the
// work area.
std::optional<Bounds> placementToSave(const Bounds& window, const Bounds& remembered, int workWidth,
                                      int workHeight);

// The launch read from the command line (the program name not included).
struct LaunchPlan {
    enum class Mode { Solo, Idle, Host, Join };
    Mode mode = Mode::Solo;
    // The name as the host will keep it (cut to its length, nothing in it that would start
    // a line), so the client knows itself in what the host sends back.
    std::string myname;
    std::string address;
    // The port an ADDRESS of the form "HOST:PORT" names; empty for the game's own port.
    std::string port;
    // Why ADDRESS names no table, in words; empty when it does.
    std::string problem;
};
// `soloName` is the name a start without arguments seats the local player under.
LaunchPlan processparams(const std::vector<std::string>& arguments, const std::string& soloName);

// The local player's name at a solo table: the remembered player name, else the login
// name, fitted as the host keeps a name; "Player" when neither leaves a letter. Never a
// word of the game's own texts: "You" would read "YOU'S TURN." to anyone who joins.
std::string soloPlayerName(std::string_view remembered, std::string_view loginName);

inline constexpr const char* kSoloLine = "Loading Solo Game..Please wait.";
inline constexpr const char* kMultiLine = "Loading Multi-player Game.. Please Wait.";
// A guest's line when the host's connection ends.
inline constexpr const char* kHostClosedLine = "The host closed the table.";

} // namespace pellamy::client

namespace pellamy::client {

// The reason in words of a connect to the host that failed, from the socket's error report:
// the system's text for an "Error #111 (ECONNREFUSED)", what a failed or unanswered name
// lookup means; empty for a report it does not know.
std::string connectFailureReason(const std::string& report);

// The chat line that reports a connect to the host that failed, from the socket's error
// report: the address, the reason in words, and the report.
std::string connectFailureLine(const std::string& address, const std::string& report);

// The chat line that follows a host start whose listen on `port` failed: the likely cause
// and the way out. `error` is the system's error number of the failure, 0 when unknown.
std::string hostFailureLine(const std::string& port, int error);

} // namespace pellamy::client
