#pragma once
// The look the small windows share with the main window: its background picture and
// light bold Arial text on it.

#include <QFrame>
#include <QWidget>

namespace pellamy::windows {

void dressLikeTheBoard(QWidget* window);
// A bold caption in the board's light text colour.
void dressCaption(QWidget* label, int pixels);
// A parchment panel inside the wood: dark text on light, a thin walnut rim. Lay the
// panel's contents out in it as in any widget.
QFrame* parchmentPanel(QWidget* parent, const QString& objectName);

} // namespace pellamy::windows
