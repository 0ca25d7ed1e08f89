/*
 * Applies the shared look by setting palettes and fonts directly: the board picture becomes the
 * background brush, captions turn bold and light, and parchment panels take their fill and rim
 * from a style sheet and their dark text from the palette.
 */
#include "windows/side_window_style.h"

#include "client/board_pictures.h"

#include <QPalette>
#include <QPixmap>

namespace pellamy::windows {

void dressLikeTheBoard(QWidget* window) {
    QPalette palette = window->palette();
    palette.setBrush(QPalette::Window, QPixmap::fromImage(client::pictures::board()));
    window->setPalette(palette);
    // The Window brush is painted only with this on when the widget is not a top-level window.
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

QFrame* parchmentPanel(QWidget* parent, const QString& objectName) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(objectName);
    // The selector names the object, so the rule does not spread to QFrames nested inside the
    // panel.
    panel->setStyleSheet(QString("QFrame#%1 { background: #f6eacc; border: 1px solid #5a3418;"
                                 " border-radius: 6px; }")
                             .arg(objectName));
    QPalette palette = panel->palette();
    palette.setColor(QPalette::WindowText, QColor(0x2e, 0x1c, 0x10));
    palette.setColor(QPalette::Text, QColor(0x2e, 0x1c, 0x10));
    panel->setPalette(palette);
    return panel;
}

} // namespace pellamy::windows
