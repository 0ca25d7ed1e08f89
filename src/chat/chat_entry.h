#pragma once
// mychat: the one-line chat entry box. It shows a prompt until the first key press,
// sends on Enter, and its "Paste" inserts at the caret what still fits. It holds at most as
// many bytes as the host relays, so a player sees where a long line is cut.

#include <QLineEdit>

class QAction;

namespace pellamy::chat {

class ChatEntry : public QLineEdit {
    Q_OBJECT
public:
    explicit ChatEntry(QWidget* parent = nullptr);

    // Puts the clipboard's text, when it holds text, at the caret (over the selection), cut
    // to what the limit leaves room for; the text typed so far stays.
    void pasteInserting();
    // The most UTF-8 bytes the box holds.
    static std::size_t byteLimit();
    QAction* pasteAction() const { return paste_; }

signals:
    // Enter was pressed; the key itself is swallowed.
    void sendRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QAction* paste_;
};

} // namespace pellamy::chat
