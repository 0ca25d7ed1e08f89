#pragma once
// The look the small windows share with the main window: its background picture and
// light bold Arial text on it.

#include <QWidget>

namespace pellamy::windows {

void dressLikeTheBoard(QWidget* window);
// A bold caption in the board's light text colour.
void dressCaption(QWidget* label, int pixels);

} // namespace pellamy::windows
