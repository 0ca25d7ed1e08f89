#include "client/board_keys.h"

#include "client/table_layout.h"
#include "client/table_model.h"
#include "client/table_view.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>

namespace pellamy::client {

namespace {

// Text a key would type: something printable, with no command modifier held.
bool types(const QKeyEvent* key) {
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = key->text();
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
}

} // namespace

BoardKeys::BoardKeys(QWidget* board, QLineEdit* entry, TableModel& model, TableView& view)
    : QObject(board), board_(board), entry_(entry), model_(model), view_(view),
      rim_(new QWidget(view.table())) {
    namespace L = layout;
    rim_->setObjectName("frame_keys");
    rim_->setGeometry(L::kTilesBoardLeft - 3, L::kTilesBoardTop - 3, L::kTilesBoardWidth + 6,
                      L::kTilesBoardHeight + 6);
    rim_->setAttribute(Qt::WA_TransparentForMouseEvents);
    rim_->setAttribute(Qt::WA_StyledBackground);
    rim_->setStyleSheet("#frame_keys { border: 2px solid #d4a82a; border-radius: 5px;"
                        " background: transparent; }");
    rim_->hide();
    board_->setFocusPolicy(Qt::StrongFocus);
    board_->setAccessibleName(tr("Board"));
    board_->setAccessibleDescription(
        tr("Keys 1 to 9 press a tile and Enter or Space rolls on your turn; other keys "
           "start a chat line, Escape in the chat line comes back here"));
    board_->installEventFilter(this);
    entry_->installEventFilter(this);
}

bool BoardKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched == board_ &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        showRim(event->type() == QEvent::FocusIn);
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == entry_) {
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
            return false;
        board_->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    return watched == board_ && boardKey(key);
}

bool BoardKeys::boardKey(QKeyEvent* key) {
    const Qt::KeyboardModifiers held = key->modifiers() & ~Qt::KeypadModifier;
    if (held == Qt::NoModifier) {
        const bool digit = key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9;
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // The play keys are the board's, on the turn or not: a digit pressed a moment
        // before the dice land must not carry the next keys off into the chat.
        if (digit || key->key() == Qt::Key_Space) {
            // A held key presses once, as a click does; its repeats are swallowed.
            if (model_.liveTurn() && !key->isAutoRepeat()) {
                if (key->key() == Qt::Key_Space)
                    view_.pressRoll();
                else if (key->key() != Qt::Key_0)
                    view_.pressTile(key->key() - Qt::Key_0);
            }
            return true;
        }
        if (enter && model_.liveTurn()) {
            if (!key->isAutoRepeat())
                view_.pressRoll();
            return true;
        }
    }
    if (!types(key))
        return false;
    // Not a shortcut's focus, which would select the line for the key to replace: the
    // key goes on with what the line holds.
    entry_->setFocus(Qt::OtherFocusReason);
    entry_->end(false);
    QCoreApplication::sendEvent(entry_, key);
    return true;
}

void BoardKeys::showRim(bool shown) {
    rim_->setVisible(shown);
    if (shown)
        rim_->raise();
}

} // namespace pellamy::client
