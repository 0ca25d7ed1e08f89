#pragma once
// The board's pictures, taken from the program's resources. A picture missing from the
// resources is drawn in plain shapes of the same size instead, so the board always has
// everything it needs to be played.

#include <QImage>

namespace pellamy::client::pictures {

QImage board(); // 702 by 502, behind the whole board
// The board for a panel of `size`: the board picture `left` pixels in from the panel's
// left edge, its walnut frame moved out to the panel's edges, and the planks of its wood
// all around. At or below the picture's size it is the picture.
QImage boardAt(QSize size, int left = 0);
QImage tilesBoard();        // 503 by 120, behind the tiles
QImage dicePanel();         // 505 by 121
QImage die(int face);       // 32 by 32; face 0 is blank
QImage mark(int glyph);     // 11 by 15; 0 olive, 1 green
QImage tileStrip(int tile); // 240 by 91: five frames of the cover sliding down
QImage eyes();              // 29 by 10
QImage turn();              // 16 by 16
QImage buttonRoll();        // 97 by 19
QImage buttonStart();       // 97 by 19
QImage brand();             // 285 by 28

} // namespace pellamy::client::pictures
