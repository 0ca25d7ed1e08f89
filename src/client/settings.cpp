/*
 * Reads and writes the player's settings through a ProfileStore, taking each key, default and
 * bound from kSettingTable. It also turns the command line and connection failures into what the
 * client acts on and shows. Settings::load fills values_ and marks it loaded. After that,
 * Settings::save writes every entry it covers; before a load it writes only the entries recorded
 * by changed, so a save that runs first keeps the rest of the file. Phrases are saved apart by
 * savePhrases, and keptOnScreen and placementToSave fit the main window's placement to the screen.
 */
#include "client/settings.h"

#include "chat/shown_text.h"
#include "client/invitation.h"
#include "net/limits.h"
#include "net/message.h"
#include "net/tsock_address.h"

#include "net/payload_reader.h"

#include <algorithm>
#include <cerrno>

namespace pellamy::client {

namespace {

// An unreadable text, for which net::toNumber throws ConversionError, stands for fallback. A
// readable one is returned as it is, without bounds.
int numberOr(const std::string& text, int fallback) {
    try {
        return net::toNumber(text);
    } catch (const net::ConversionError&) {
        return fallback;
    }
}

// Example for Textsize (6 to 72, default 8): "99" gives 72, "abc" gives 8 and "-3" gives 6.
int boundedNumber(const std::string& text, int fallback, int lowest, int highest) {
    return std::clamp(numberOr(text, fallback), lowest, highest);
}

// How much of a window's title bar stays on the screen: enough to take it with the mouse.
constexpr int kTitleBarReach = 100;
constexpr int kTitleBarHeight = 24;

} // namespace

Bounds keptOnScreen(const Bounds& wanted, const Bounds& area) {
    Bounds out = wanted;
    out.width = std::clamp(out.width, 0, std::max(area.width, 0));
    out.height = std::clamp(out.height, 0, std::max(area.height, 0));
    // reach is the part of the title bar kept on the area: 100 pixels, or the whole width of a
    // narrower window, at least 1. Example: on an area at 0,0 that is 1920 wide, an 800-wide
    // window wanted at left -900 moves to -700, so its first 100 pixels stay on the area.
    const int reach = std::min(kTitleBarReach, std::max(out.width, 1));
    out.left = std::clamp(out.left, area.left - out.width + reach,
                          std::max(area.left, area.left + area.width - reach));
    // The top never lies above the area, and it lies at most 24 pixels above the area's bottom
    // edge. The max keeps that lower end from passing area.top on an area lower than the title
    // bar.
    out.top =
        std::clamp(out.top, area.top, std::max(area.top, area.top + area.height - kTitleBarHeight));
    return out;
}

// Any other value counts as checked, including an empty one or "False".
bool checkedUnlessFalse(const std::string& value) {
    return value != "false";
}

std::string readSetting(const platform::ProfileStore& store, const SettingEntry& entry) {
    return store.readString(kSettingsSection, entry.key, entry.fallback);
}

void writeSetting(platform::ProfileStore& store, const SettingEntry& entry,
                  std::string_view value) {
    store.write(kSettingsSection, entry.key, value);
}

const SettingsValues& Settings::load(const platform::ProfileStore& store) {
    auto get = [&](const SettingEntry& entry) { return readSetting(store, entry); };
    auto number = [&](const SettingEntry& entry) {
        return boundedNumber(get(entry), fallbackNumber(entry), entry.lowest, entry.highest);
    };
    // An unreadable colour takes the entry's default colour, and black if even that cannot be
    // read.
    auto colour = [&](const SettingEntry& entry) {
        return chat::textToColour(get(entry))
            .value_or(chat::textToColour(entry.fallback).value_or(chat::kBlack));
    };
    SettingsValues& v = values_;
    v.bounds.top = number(setting("Top"));
    v.bounds.left = number(setting("Left"));
    v.bounds.width = number(setting("Width"));
    v.bounds.height = number(setting("Height"));
    v.textsize = number(setting("Textsize"));
    v.textcolor = colour(setting("Textcolor"));
    v.actioncolor = colour(setting("Actioncolor"));
    // A phrase goes out in a message of its own; no longer than the host relays.
    const SettingEntry& phrase = setting("Phrase");
    // Slot i is read from the numbered key i+1 (Phrase1 for slot 0). Each value is cut by
    // net::cutUtf8 to net::limits::kTextBytes.
    for (std::size_t i = 0; i < v.phrases.size(); ++i)
        v.phrases[i] = std::string(net::cutUtf8(
            store.readString(kSettingsSection, numberedKey(phrase, static_cast<int>(i) + 1),
                             phrase.fallback),
            net::limits::kTextBytes));
    // The marks keep the game options' own value when the entry is empty or unreadable;
    // the options window keeps them within their bounds.
    const std::string marks = get(setting("Playtoscore"));
    if (!marks.empty())
        v.playtoscore = numberOr(marks, v.playtoscore);
    v.playsounds = checkedUnlessFalse(get(setting("Playsounds")));
    v.chattersounds = checkedUnlessFalse(get(setting("ChatterSounds")));
    // Only the exact text "true" turns the expert on, whereas the sounds stay on unless the value
    // is "false".
    v.expertbot = get(setting("Expertbot")) == "true";
    // From here on, every save writes all its entries, not only the changed ones.
    loaded_ = true;
    return v;
}

void Settings::save(platform::ProfileStore& store) const {
    // A key is written when load has run, or otherwise only when it was passed to changed.
    auto wanted = [&](SettingKey key) { return loaded_ || changed_.count(key) > 0; };
    auto put = [&](const SettingEntry& entry, const std::string& value) {
        writeSetting(store, entry, value);
    };
    auto flag = [](bool on) { return std::string(on ? "true" : "false"); };
    const SettingsValues& v = values_;
    if (wanted(SettingKey::Textsize))
        put(setting("Textsize"), std::to_string(v.textsize));
    if (wanted(SettingKey::Textcolor))
        put(setting("Textcolor"), chat::colourToText(v.textcolor));
    if (wanted(SettingKey::Actioncolor))
        put(setting("Actioncolor"), chat::colourToText(v.actioncolor));
    // Placement stands for the four keys Top, Left, Width and Height, which are always written
    // together. Phrases and the table window's keys are not written here.
    if (wanted(SettingKey::Placement)) {
        put(setting("Top"), std::to_string(v.bounds.top));
        put(setting("Left"), std::to_string(v.bounds.left));
        put(setting("Width"), std::to_string(v.bounds.width));
        put(setting("Height"), std::to_string(v.bounds.height));
    }
    if (wanted(SettingKey::Playtoscore))
        put(setting("Playtoscore"), std::to_string(v.playtoscore));
    if (wanted(SettingKey::Playsounds))
        put(setting("Playsounds"), flag(v.playsounds));
    if (wanted(SettingKey::ChatterSounds))
        put(setting("ChatterSounds"), flag(v.chattersounds));
    if (wanted(SettingKey::Expertbot))
        put(setting("Expertbot"), flag(v.expertbot));
}

void savePhrases(platform::ProfileStore& store, const std::array<std::string, 10>& phrases) {
    // All ten slots are written in order, empty ones included.
    for (std::size_t i = 0; i < phrases.size(); ++i)
        store.write("pellamy", numberedKey(setting("Phrase"), static_cast<int>(i) + 1), phrases[i]);
}

std::optional<Bounds> placementToSave(const Bounds& window, const Bounds& remembered, int workWidth,
                                      int workHeight) {
    if (window == remembered)
        return std::nullopt;
    Bounds out = window;
    // Example: with a work area 1920 wide, a window 1930 wide is saved as 1915 wide, and one 1920
    // wide is saved as it is.
    if (out.width > workWidth)
        out.width -= 15;
    if (out.height > workHeight)
        out.height -= 15;
    return out;
}

std::string soloPlayerName(std::string_view remembered, std::string_view loginName) {
    // The first name that playerNameFrom leaves non-empty is used. A name of blanks only fits to
    // nothing and falls through to the next.
    for (std::string_view name : {remembered, loginName})
        if (std::string fitted = playerNameFrom(name); !fitted.empty())
            return fitted;
    return "Player";
}

LaunchPlan processparams(const std::vector<std::string>& arguments, const std::string& soloName) {
    LaunchPlan plan;
    // With no arguments the plan is a solo table on this computer. The login name is passed empty,
    // so a remembered name that fits to nothing becomes "Player".
    if (arguments.empty()) {
        plan.mode = LaunchPlan::Mode::Solo;
        plan.myname = soloPlayerName(soloName, {});
        plan.address = "127.0.0.1";
        return plan;
    }
    plan.mode = LaunchPlan::Mode::Idle;
    // The name is cleaned with net::cleanText and then fitted by chat::shownName.
    plan.myname = chat::shownName(net::cleanText(arguments[0]));
    if (arguments.size() >= 2) {
        plan.address = arguments[1];
        // "HOST:PORT" (or an invitation link) names a table on another port; anything
        // else is no address, and nothing is looked up for it.
        AddressReading reading = readTableAddress(plan.address);
        // Example: "box:7790" gives address "box" and port "7790", while "box:7772" and "box" give
        // "box" and an empty port. When the reading fails, address keeps the argument as typed and
        // problem says why.
        if (reading.address) {
            plan.address = reading.address->host;
            if (reading.address->port != kGamePort)
                plan.port = std::to_string(reading.address->port);
        } else {
            plan.problem = reading.problem;
        }
    }
    // A third argument sets the role whether or not the address was read: exactly "true" hosts,
    // and any other text joins.
    if (arguments.size() >= 3)
        plan.mode = arguments[2] == "true" ? LaunchPlan::Mode::Host : LaunchPlan::Mode::Join;
    return plan;
}

} // namespace pellamy::client

#include <cstring>

namespace pellamy::client {

std::string connectFailureReason(const std::string& report) {
    if (report == net::kHostNotFound)
        return "No computer of that name was found";
    if (report == net::kHostLookupTimedOut)
        return "The name lookup got no answer in time";
    const std::string marker = "Error #";
    // Only a report that starts with "Error #" is read further; any other report matched by
    // neither constant has no reason.
    if (report.rfind(marker, 0) != 0)
        return {};
    int number = 0;
    std::size_t i = marker.size();
    // Digits are read up to the first non-digit. The check on number stops the reading before the
    // number reaches 1000000, so int cannot overflow. Example: "Error #111 (ECONNREFUSED)" reads
    // 111 and stops at the blank.
    while (i < report.size() && report[i] >= '0' && report[i] <= '9' && number < 100000)
        number = number * 10 + (report[i++] - '0');
    // A marker with no digit after it gives no reason.
    return i > marker.size() ? std::strerror(number) : std::string();
}

std::string connectFailureLine(const std::string& address, const std::string& report) {
    const std::string reason = connectFailureReason(report);
    std::string line = "Could not connect to the host at " + address + ": ";
    // Example: for address "box", the line reads "Could not connect to the host at box: ", then
    // the system's text for the error, a full stop and the report itself. With no reason, the
    // report follows the colon directly.
    if (!reason.empty())
        line += reason + ". ";
    return line + report;
}

std::string hostFailureLine(const std::string& port, int error) {
    // A port already in use gets its own advice. Any other error gets the general line, with the
    // system's text in brackets unless the error is 0.
    if (error == EADDRINUSE)
        return "Port " + port +
               " is in use by another program, perhaps another Pellamy game; close it and "
               "start again, or join that table.";
    std::string line = "Port " + port + " could not be opened for a table";
    if (error != 0)
        line += std::string(" (") + std::strerror(error) + ")";
    return line + "; start again, or join a table hosted elsewhere.";
}

} // namespace pellamy::client
