#pragma once
// Tspylist, "Pellamy - Spys": the spectators at the table, one entry each (seat, ": ",
// name). The hosting program may remove the one under the pointer from the game.
// Closing it only hides it; the list stays current while hidden.

#include "look/side_window.h"

#include <functional>
#include <string>
#include <vector>

class QAction;
class QListWidget;
class QMenu;

namespace pellamy::windows {

class Tspylist : public look::SideWindow {
    Q_OBJECT

public:
    explicit Tspylist(QWidget* parent = nullptr);

    // The list as the client keeps it.
    void setEntries(const std::vector<std::string>& entries);
    std::vector<std::string> entries() const;

    // "Remove From Game" is offered only on the program that hosts.
    void setRemoveEnabled(bool enabled);
    bool removeEnabled() const;
    // Receives the seat to remove; the main window's kicking.
    void setKicking(std::function<void(int seat)> kicking) { kicking_ = std::move(kicking); }

    // Index of the entry under the pointer, or -1 over empty space.
    int hoverIndex() const { return hover_; }
    // "Remove From Game": the entry under the pointer, not the selected one.
    void popup_kickhimClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QListWidget* list_ = nullptr;
    QMenu* menu_ = nullptr;
    QAction* remove_ = nullptr;
    std::function<void(int)> kicking_;
    int hover_ = -1;
};

} // namespace pellamy::windows
