#pragma once
// Where the board's elements stand, in pixels inside the 702 by 502 board panel. The
// model needs a few of these (the dice panel's size, the dice rest places); the board
// view places every widget from them.

#include <array>

namespace pellamy::client::layout {

inline constexpr int kBoardWidth = 702;
inline constexpr int kBoardHeight = 502;
// The table (seat rows, dice panel, tiles, footer and brand) stands above the chat.
inline constexpr int kTableHeight = 301;

// Top of seat row N (index N, 1 to 6): the name label, score label and turn marker.
inline constexpr std::array<int, 7> kSeatTop{0, 37, 84, 125, 166, 207, 251};
// Tops of the "Marks:" captions and of the marks rows, by seat.
inline constexpr std::array<int, 7> kMarksCaptionTop{0, 53, 101, 141, 183, 225, 270};
inline constexpr std::array<int, 7> kMarksRowTop{0, 53, 100, 140, 183, 224, 268};

inline constexpr int kNameLeft = 37, kNameWidth = 104, kNameHeight = 16;
inline constexpr int kScoreLeft = 143;
inline constexpr int kRoundScoreCaptionLeft = 118, kRoundScoreCaptionTop = 29;
// The watching eyes stand at the right end of the seat's marks row, clear of the turn
// marker beside the name: a watching seat's turn is still shown.
inline constexpr int kEyesLeft = 148, kEyesWidth = 29, kEyesHeight = 10;
inline constexpr int kEyesBelowMarksTop = 3;
inline constexpr int kMarksCaptionLeft = 10, kMarksRowLeft = 41;
inline constexpr int kMarkWidth = 11, kMarkHeight = 15;
inline constexpr int kTurnLeft = 22, kTurnSize = 16;

inline constexpr int kDicePanelLeft = 186, kDicePanelTop = 8;
inline constexpr int kDicePanelWidth = 505, kDicePanelHeight = 121;
inline constexpr int kDieSize = 32;
// Rest places of dice 1 and 2 inside the dice panel.
inline constexpr std::array<int, 3> kDieRestLeft{0, 19, 59};
inline constexpr int kDieRestTop = 67;
inline constexpr int kStatusLeft = 12, kStatusTop = 90, kStatusWidth = 480;
// The dice's total, on the felt between where the dice land and the button.
inline constexpr int kDiceTotalLeft = 272, kDiceTotalTop = 22, kDiceTotalWidth = 200,
                     kDiceTotalHeight = 40;
inline constexpr int kButtonLeft = 384, kButtonTop = 70, kButtonWidth = 97, kButtonHeight = 19;

inline constexpr int kWinnerLeft = 203, kWinnerTop = 27, kWinnerWidth = 473, kWinnerHeight = 41;

inline constexpr int kTilesBoardLeft = 187, kTilesBoardTop = 128;
inline constexpr int kTilesBoardWidth = 503, kTilesBoardHeight = 120;
inline constexpr std::array<int, 10> kTileLeft{0, 194, 249, 304, 359, 414, 469, 524, 579, 635};
inline constexpr int kTileTop = 128, kTileWidth = 48, kTileHeight = 91, kTileFrames = 5;

inline constexpr int kPointsToWinLeft = 188, kPointsToWinTop = 248, kPointsToWinWidth = 305;
inline constexpr int kRoundsLeft = 495, kRoundsTop = 248, kRoundsWidth = 193;
inline constexpr int kFooterHeight = 14;

inline constexpr int kBrandLeft = 408, kBrandTop = 269, kBrandWidth = 285, kBrandHeight = 28;

} // namespace pellamy::client::layout
