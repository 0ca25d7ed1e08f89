#pragma once
// The phrase buttons b_phrase1 to b_phrase10 in their column beside the chat, and the
// sound menu popup_sounds that the tenth opens. Each button's phrase is its tooltip,
// shown as plain text. The buttons only report clicks and choices: what they send is
// decided by the main window from the phrase rules.

#include "chat/phrase_rules.h"

#include <QAbstractButton>
#include <QObject>

#include <array>

class QMenu;

namespace pellamy::chat {

// One small picture button. It never takes the keyboard focus, so a click leaves the
// chat entry box as it was.
class PhraseButton : public QAbstractButton {
    Q_OBJECT
public:
    PhraseButton(int number, QWidget* parent);

    QString phrase() const { return phrase_; }
    void setPhrase(const QString& phrase);

    QSize sizeHint() const override { return {25, 19}; }

signals:
    // A mouse button, any of them, was released over the button.
    void releasedOver();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPixmap picture_;
    QString phrase_;
};

class PhraseButtons : public QObject {
    Q_OBJECT
public:
    // Puts the ten buttons into `panel`, the first at `topLeft`, one every 20 pixels down,
    // with the built-in phrases.
    PhraseButtons(QWidget* panel, QPoint topLeft);

    PhraseButton* button(int n) const { return buttons_.at(static_cast<std::size_t>(n - 1)); }
    Phrases phrases() const;
    void setPhrases(const Phrases& phrases);

    QMenu* soundMenu() const { return popup_sounds; }
    // Opens the sound menu at the sound button's lower-right corner.
    void openSoundMenu();

signals:
    // Buttons 1 to 9.
    void phraseClicked(int n);
    // The number of the sound menu's entry; 0 is "<Cancel>".
    void soundChosen(int number);

private:
    std::array<PhraseButton*, kPhraseButtons> buttons_{};
    QMenu* popup_sounds;
};

} // namespace pellamy::chat
