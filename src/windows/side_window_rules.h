#pragma once
// What the game options window and the spy list decide without a screen: the marks a game
// may be played to, the start request, and the seat named by a spy-list entry.

#include "client/setting_table.h"

#include <optional>
#include <string>
#include <string_view>

namespace pellamy::windows {

inline constexpr int kFewestMarks = client::setting("Playtoscore").lowest;
inline constexpr int kMostMarks = client::setting("Playtoscore").highest;
inline constexpr int kDefaultMarks = client::fallbackNumber("Playtoscore");

// The stepper stops at its ends rather than wrapping round.
int clampMarks(int marks);

// The stored "Playtoscore" text as a stepper position: an empty or non-numeric text gives
// nothing (the position stays), a number outside 3 to 10 stops at the nearer end.
std::optional<int> playtoscoreFromText(std::string_view text);

// "CMD_startgame+" name "+" marks "+" and the terminator.
std::string startgameMessage(std::string_view name, int marks);

// The seat number before the first ":" of a spy-list entry ("8: Bob" gives 8), or nothing
// when there is no number there.
std::optional<int> spyEntrySeat(std::string_view entry);

} // namespace pellamy::windows
