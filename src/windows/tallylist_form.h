#pragma once
// Ttallylist, "Pellamy - Tally List": who the player follows and how he has fared, over
// the tally records. "Players In Current Game" lists the opponents seated now, ticked when
// followed; ticking one starts following him. "Players Being Tallied" lists the followed
// ones; unticking one deletes his tally once the player confirms. Selecting one shows his
// counters in total and for this session beside the player's own totals.
//
// The window draws only what the records hold: after the client counted a game or a
// perfect turn, refresh() shows it, whether the window is open or not.

#include "look/side_window.h"
#include "tally/tally_records.h"

#include <QString>

#include <array>
#include <functional>
#include <string>

class QLabel;
class QListWidget;
class QListWidgetItem;

namespace pellamy::windows {

class Ttallylist : public look::SideWindow {
    Q_OBJECT

public:
    // Asks a Yes/No question; true for Yes.
    using Confirm = std::function<bool(const QString& question)>;

    explicit Ttallylist(tally::TallyRecords& records, QWidget* parent = nullptr);

    // A message box unless a test answers instead.
    void setConfirm(Confirm confirm) { confirm_ = std::move(confirm); }

    // "Players In Current Game" from the six seat captions (the main window's loadchecklist).
    void loadchecklist(const std::array<std::string, 6>& seatCaptions, int myseat);
    // Shows the records: the followed list, the own totals and the selected opponent.
    void refresh();

    // The user's actions, by the index of the item concerned.
    void checklistClickCheck(int index);
    void listbox_tallyClickCheck(int index);
    void listbox_tallyClick(int index);
    void button_resetClick();

private:
    void showFollowed();
    void showChecklistTicks();
    void showMine();
    void showOpponent();
    // Runs a tick handler after the list has finished its own handling of the click.
    void afterTick(QListWidget* list, QListWidgetItem* item, void (Ttallylist::*handler)(int));

    tally::TallyRecords& records_;
    Confirm confirm_;
    QListWidget* checklist_ = nullptr;
    QListWidget* listbox_tally_ = nullptr;
    std::array<QLabel*, 4> mylabels_{};
    QLabel* mylabel4Caption_ = nullptr;
    QLabel* label_hisnametop_ = nullptr;
    QLabel* label_hisname_ = nullptr;
    std::array<QLabel*, 8> labels_{};
    bool drawing_ = false;
};

} // namespace pellamy::windows
