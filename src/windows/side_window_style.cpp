#include "windows/side_window_style.h"

#include "client/board_pictures.h"

#include <QPalette>
#include <QPixmap>

namespace pellamy::windows {

void dressLikeTheBoard(QWidget* window) {
    QPalette palette = window->palette();
    palette.setBrush(QPalette::Window, QPixmap::fromImage(client::pictures::board()));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    QFont font("Arial");
    font.setPixelSize(12);
    window->setFont(font);
}

void dressCaption(QWidget* label, int pixels) {
    QFont font("Arial");
    font.setPixelSize(pixels);
    font.setBold(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0xfa, 0xf1, 0xd6));
    label->setPalette(palette);
}

} // namespace pellamy::windows
