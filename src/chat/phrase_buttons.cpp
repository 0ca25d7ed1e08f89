/*
 * Builds the column of ten picture buttons beside the chat and the sound menu. PhraseButtons
 * creates each PhraseButton in the panel and gives it its built-in phrase. It wires buttons 1 to 9
 * to phraseClicked with their number, and button 10 to openSoundMenu through releasedOver. Each
 * menu action emits soundChosen with its entry number. Phrases live only on the buttons: phrases()
 * reads them back and setPhrases writes them.
 */
#include "chat/phrase_buttons.h"

#include "platform/assets.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>

namespace pellamy::chat {

namespace {

constexpr int kButtonWidth = 25;
constexpr int kButtonHeight = 19;
// One pixel more than the button height, so the buttons sit one pixel apart: button n's top is
// topLeft.y + 20 * (n - 1), the tenth's 180 pixels below the first's.
constexpr int kButtonStep = 20;

} // namespace

PhraseButton::PhraseButton(int number, QWidget* parent) : QAbstractButton(parent) {
    platform::initAssets();
    setObjectName(QStringLiteral("b_phrase%1").arg(number));
    // Button n loads the picture of its own number, e.g. phrase3.png for the third.
    picture_.load(QStringLiteral(":/images/phrase%1.png").arg(number));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(kButtonWidth, kButtonHeight);
}

void PhraseButton::setPhrase(const QString& phrase) {
    phrase_ = phrase;
    // The tooltip would take text that looks like markup as rich text.
    setToolTip(Qt::convertFromPlainText(phrase, Qt::WhiteSpaceNoWrap));
}

void PhraseButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Held down, the picture sinks by a pixel and darkens a little.
    const QPoint at = isDown() ? QPoint(1, 1) : QPoint(0, 0);
    p.drawPixmap(at, picture_);
    // While held, the whole button is shaded; merely hovered, a lighter tint leaves a two-pixel
    // border untouched.
    if (isDown())
        p.fillRect(rect(), QColor(0, 0, 0, 50));
    else if (underMouse())
        p.fillRect(rect().adjusted(2, 2, -2, -2), QColor(255, 240, 200, 28));
}

void PhraseButton::mousePressEvent(QMouseEvent* event) {
    // The sound menu opens on the release of any mouse button, so every press belongs here.
    if (event->button() != Qt::LeftButton) {
        // Other buttons skip the base class, so they never put the button in its pressed state or
        // emit clicked.
        event->accept();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

void PhraseButton::mouseReleaseEvent(QMouseEvent* event) {
    // Read before the base class handles the release; a release outside the button after a press
    // on it emits nothing.
    const bool over = rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        QAbstractButton::mouseReleaseEvent(event);
    else
        event->accept();
    // For the left button this comes after the base class has handled the release and any clicked
    // it emits.
    if (over)
        emit releasedOver();
}

PhraseButtons::PhraseButtons(QWidget* panel, QPoint topLeft)
    : QObject(panel), popup_sounds(new QMenu(panel)) {
    for (int n = 1; n <= kPhraseButtons; ++n) {
        auto* b = new PhraseButton(n, panel);
        b->move(topLeft + QPoint(0, kButtonStep * (n - 1)));
        b->setPhrase(QString::fromStdString(std::string(kBuiltInPhrases[std::size_t(n - 1)])));
        buttons_[std::size_t(n - 1)] = b;
        // Button 10 has no clicked connection, so its phrase is only ever a tooltip and the menu
        // opens on the release of any mouse button.
        if (n < kPhraseButtons)
            connect(b, &QAbstractButton::clicked, this, [this, n] { emit phraseClicked(n); });
        else
            connect(b, &PhraseButton::releasedOver, this, &PhraseButtons::openSoundMenu);
    }

    popup_sounds->setObjectName("popup_sounds");
    for (const SoundEntry& entry : kSoundMenu) {
        // An "&" in a caption would otherwise turn into a shortcut marker.
        QString caption = QString::fromStdString(std::string(entry.caption));
        caption.replace('&', "&&");
        QAction* a = popup_sounds->addAction(caption);
        // Sound entries take their sound name as object name, e.g. entry 5 becomes "wave5".
        a->setObjectName(entry.number == 0 ? QStringLiteral("Cancel1")
                                           : QString::fromStdString(soundName(entry.number)));
        // Captured by value, so each action emits its own entry's number.
        const int number = entry.number;
        connect(a, &QAction::triggered, this, [this, number] { emit soundChosen(number); });
        // "<Cancel>" is the first entry of kSoundMenu, so the separator sets it apart from the
        // twelve sounds.
        if (entry.number == 0)
            popup_sounds->addSeparator();
    }
}

Phrases PhraseButtons::phrases() const {
    Phrases out;
    // Phrases and buttons_ both hold kPhraseButtons entries, so every index has a button.
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = buttons_[i]->phrase().toStdString();
    return out;
}

void PhraseButtons::setPhrases(const Phrases& phrases) {
    for (std::size_t i = 0; i < phrases.size(); ++i)
        buttons_[i]->setPhrase(QString::fromStdString(phrases[i]));
}

void PhraseButtons::openSoundMenu() {
    PhraseButton* sound = button(kPhraseButtons);
    // The corner is mapped to screen coordinates, as popup() needs.
    popup_sounds->popup(sound->mapToGlobal(QPoint(sound->width(), sound->height())));
}

} // namespace pellamy::chat
