#pragma once
// The help window's five pages: the button that brings each to the front, the button's tag
// (page "memo" + tag) and the page itself as rich text.

#include <array>
#include <string_view>

namespace pellamy::windows {

struct HelpPage {
    int tag;
    std::string_view button;
    std::string_view html;
};

// Connecting, Game Play, Scoring, Documentation (the history, newest first) and License.
// The licence page holds the notice; the window adds the licence's full text below it.
const std::array<HelpPage, 5>& helpPages();

// The tag of the page the window opens on: "Game Play".
inline constexpr int kFirstHelpPage = 3;
inline constexpr int kLicensePage = 6;

} // namespace pellamy::windows
