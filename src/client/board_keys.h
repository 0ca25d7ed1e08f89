#pragma once
// Play from the keyboard. While the board has the focus and the local player's turn is
// live, the keys 1 to 9 press that tile and Enter or Space presses "Roll Dice", each
// exactly as a click would (a hidden "Roll Dice" cannot be pressed by key either). The
// digits and Space belong to the board at all times: outside the turn they do nothing,
// and the board keeps the keys. Any other printable key typed on the board goes to the
// chat entry box as the first key of a chat line. Escape in the entry box hands the focus
// back to the board. Keys typed in the entry box stay there. While the board holds the
// keys a gold rim stands around the tiles.

#include <QObject>

class QKeyEvent;
class QLineEdit;
class QWidget;

namespace pellamy::client {

class TableModel;
class TableView;

class BoardKeys : public QObject {
    Q_OBJECT
public:
    // Makes the board take the focus on a click or Tab, and watches it and the entry box.
    BoardKeys(QWidget* board, QLineEdit* entry, TableModel& model, TableView& view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool boardKey(QKeyEvent* key);
    void showRim(bool shown);

    QWidget* board_;
    QLineEdit* entry_;
    TableModel& model_;
    TableView& view_;
    QWidget* rim_;
};

} // namespace pellamy::client
