#pragma once
// mainchat: the read-only chat display. Each line has its own colour and a bold head up
// to its first ":"; lines are only ever added. Addresses in it act as links and look like
// links.

#include "chat/colour_text.h"

#include <QTextEdit>

class QAction;

namespace pellamy::chat {

// The on-screen colour of a colour value; system colours take the desktop palette's.
QColor toQColor(Colour value);
Colour fromQColor(const QColor& colour);

class ChatDisplay : public QTextEdit {
    Q_OBJECT
public:
    explicit ChatDisplay(QWidget* parent = nullptr);

    // addlinetochat: appends the line, painted once. While scrolling is off the view and
    // the selection stay where they were; otherwise the new line is brought into view.
    // Whatever the text holds, it is one line: characters that would start another or
    // turn the text round are shown as spaces (chat/shown_text.h).
    void addLine(const std::string& text, Colour colour);

    // "Scroll Chat Off": one checkable action, shared by the pop-up and the Options menu.
    QAction* scrollOffAction() const { return scrollOff_; }
    QAction* copyAction() const { return copy_; }
    bool scrollOff() const;

    void setTextSize(int points);
    int textSize() const { return textSize_; }

    // Puts the selected text on the clipboard as plain text (empty when nothing is selected).
    void copyPlain();

    // The link under a point of the viewport, as the character range and its text.
    struct Link {
        int start = 0;
        int length = 0;
        QString text;
    };
    std::optional<Link> linkAt(const QPoint& viewportPos) const;

signals:
    // The left button was pressed on a link; the link is selected in the display.
    void linkActivated(const QString& link);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    QAction* copy_;
    QAction* scrollOff_;
    int textSize_ = 8;
};

} // namespace pellamy::chat
