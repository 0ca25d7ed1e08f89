#pragma once
// The board: seat rows, dice panel, tiles, winner banner and footer, drawn on the main
// window's board panel from the table model. The view holds no state of the game; it
// redraws from the model (refresh() after every handled message) and hands each press to
// the model's input operations, which send what must be sent.
//
// Widgets carry the names they are known by (label_playername1, number_1, button_roll,
// panel_winner ...), so the main window and tests find them with findChild.

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class QLabel;
class QMenu;
class QWidget;
class QAbstractButton;
class QFontMetrics;

namespace pellamy::client {

class TableModel;
class TAnimated;

// `text` as it fits `width` pixels: the names in it (as written or in capitals) cut with
// an ellipsis, all to the same number of letters and no shorter than needed; a text with
// no name in it is cut at its end.
QString fitNames(const QString& text, const QStringList& names, const QFontMetrics& metrics,
                 int width);

class TableView : public QObject {
    Q_OBJECT

public:
    // Creates every element of the board on `panel_board` (702 by 502 or larger). The tiles step
    // every `tileInterval` milliseconds while sliding.
    TableView(QWidget* panel_board, TableModel& model, int tileInterval = 100);

    // Shows what the model holds now.
    void refresh();

    TAnimated* tile(int n) const { return tiles_.at(static_cast<std::size_t>(n)); }
    // The table itself (seats, dice, tiles, footer), kept at its design size and centred
    // in the board panel's width; every element of the board stands in it.
    QWidget* table() const { return table_; }

    // A press of tile n (1 to 9), as a click on it; the model decides whether it counts.
    void pressTile(int n);
    // A press of "Roll Dice", as a click on it: nothing while the button is hidden.
    void pressRoll();

    // "Start Game" from the button or the File menu: opens the game options window when
    // logged in, otherwise says "You are not connected".
    void button_startClick();

protected:
    // A board panel grown past the picture gets the table centred and the picture's wood
    // out to its edges.
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // "Start Game" while logged in: the game options window should open.
    void gameOptionsRequested();
    // The brand banner below the board was clicked.
    void brandClicked();

private:
    void buildSeatRows();
    void buildDicePanel();
    void buildTiles(int tileInterval);
    void buildFooter();
    void openSeatMenu(int seat, const QPoint& where);
    void dressBoard();
    // The names and descriptions a screen reader reads for the tiles and "Roll Dice".
    void describeForScreenReaders();

    QWidget* board_;
    QWidget* table_;
    TableModel& model_;

    std::array<QLabel*, 7> names_{};
    std::array<QLabel*, 7> scores_{};
    std::array<QLabel*, 7> marks_{};
    std::array<QLabel*, 7> eyes_{};
    QLabel* turn_ = nullptr;
    QWidget* dicePanel_ = nullptr;
    std::array<QLabel*, 3> dice_{};
    QLabel* status_ = nullptr;
    QAbstractButton* roll_ = nullptr;
    QAbstractButton* start_ = nullptr;
    QWidget* winner_ = nullptr;
    QLabel* winner1_ = nullptr;
    QLabel* winner2_ = nullptr;
    std::array<TAnimated*, 10> tiles_{};
    std::array<QWidget*, 10> lowered_{};
    QLabel* diceTotal_ = nullptr;
    std::array<unsigned long, 10> slidesShown_{};
    QLabel* pointsToWin_ = nullptr;
    QLabel* rounds_ = nullptr;
    QMenu* seatMenu_ = nullptr;
    std::array<std::vector<int>, 7> marksShown_{};
    std::array<int, 3> facesShown_{};
};

} // namespace pellamy::client
