#pragma once
// The font families the windows name, drawn with a free font of nearly the same metrics,
// so that text fits its labels the way the layout expects. Both go to Liberation Sans
// (fonts-liberation):
//   "Arial"         Liberation Sans is drawn to Arial's advance widths exactly;
//   "MS Sans Serif" at the chat's 11 pixels Liberation Sans runs within about 3 per cent
//                   of the Windows dialog font's widths and, unlike the one free bitmap
//                   copy of that font, has a bold face for the chat's bold line heads
//                   and every size.
// A substitute only applies while the named family is missing, so a machine that has the
// real fonts keeps them.

#include <QString>

namespace pellamy::platform {

inline constexpr char kArialFamily[] = "Arial";
inline constexpr char kMsSansSerifFamily[] = "MS Sans Serif";
inline constexpr char kStandInFamily[] = "Liberation Sans";

// Sets the substitutions; call once after the QApplication exists, before any window.
void installFonts();

} // namespace pellamy::platform
