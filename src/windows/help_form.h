#pragma once
// Thelp, "Pellamy - Help File": five read-only pages stacked in one place and a column of
// buttons that bring one to the front. It opens on "Game Play" and, once closed, reopens
// on the page shown last.

#include "look/side_window.h"

class QLabel;
class QStackedWidget;

namespace pellamy::windows {

class Thelp : public look::SideWindow {
    Q_OBJECT

public:
    explicit Thelp(QWidget* parent = nullptr);

    // The page buttons' shared handler: page "memo" + tag to the front, the button's
    // caption into label_caption.
    void SelButton1Click(int tag);
    // The tag of the page in front.
    int currentPage() const;

signals:
    // "About" was pressed.
    void aboutRequested();

private:
    QLabel* caption_ = nullptr;
    QStackedWidget* pages_ = nullptr;
};

} // namespace pellamy::windows
