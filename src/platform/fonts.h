#pragma once
// The font families the windows name, drawn with free fonts of the same metrics, so that
// text fits its labels the way the layout expects:
//   "Arial"         -> Liberation Sans (fonts-liberation), drawn to Arial's widths;
//   "MS Sans Serif" -> Wine's "MS Sans Serif" outline (fonts-wine), drawn to the cell
//                      widths of the Windows dialog font, whose layouts Wine reproduces.
// Without the Wine font, "MS Sans Serif" falls back to Liberation Sans.

#include <QString>
#include <QStringList>

namespace pellamy::platform {

inline constexpr char kArialFamily[] = "Arial";
inline constexpr char kMsSansSerifFamily[] = "MS Sans Serif";
inline constexpr char kArialStandIn[] = "Liberation Sans";

// Where the Wine font is looked for, first match wins.
QStringList msSansSerifFiles();

// Registers the fonts and the substitutions; call once after the QApplication exists.
// Returns the family that "MS Sans Serif" resolves to.
QString installFonts();

} // namespace pellamy::platform
