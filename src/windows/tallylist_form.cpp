/*
 * Builds the tally window over a TallyRecords reference and keeps the widgets a view of it: each
 * show* method redraws from the records, and the user's ticks and clicks change the records first,
 * then redraw. Tick changes reach their handlers through afterTick, which defers them to the event
 * loop, and the drawing_ flag marks the window's own changes to ticks, rows and items so that the
 * list signals they raise are not taken for the user's. Yes/No questions go through confirm_, a
 * message box until setConfirm replaces it.
 */
#include "windows/tallylist_form.h"

#include "look/message_box.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace pellamy::windows {

namespace {

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

// Every label of the window is plain text: names come from other players (and from the
// tally file), and "<b>Max</b>" is a name, never markup.
QLabel* plain(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Counters start at "0" until showMine or showOpponent fills them; the minimum width keeps the
// column steady as numbers grow.
QLabel* counter(QWidget* parent, const QString& name) {
    auto* label = plain("0", parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(44);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

QLabel* heading(QWidget* parent, const QString& caption) {
    auto* label = plain(caption, parent);
    QFont bold = label->font();
    bold.setBold(true);
    bold.setPixelSize(13);
    label->setFont(bold);
    return label;
}

} // namespace

Ttallylist::Ttallylist(tally::TallyRecords& records, QWidget* parent)
    : look::SideWindow(parent), records_(records),
      confirm_([this](const QString& question) { return look::askYesNo(question, this); }) {
    setObjectName("Ttallylist");
    setWindowTitle("Pellamy - Tally List");
    // The two lists on the left.
    QFrame* players = panel(this, "panel_players");
    auto* inGame = heading(players, "Players In Current Game");
    checklist_ = new QListWidget(players);
    checklist_->setObjectName("checklist");
    auto* beingTallied = heading(players, "Players Being Tallied");
    listbox_tally_ = new QListWidget(players);
    listbox_tally_->setObjectName("listbox_tally");
    for (QListWidget* list : {checklist_, listbox_tally_})
        list->setMinimumWidth(170);

    // The player's own totals.
    QFrame* mine = panel(this, "panel_mine");
    auto* mineGrid = new QGridLayout(mine);
    mineGrid->setContentsMargins(12, 8, 12, 10);
    mineGrid->addWidget(heading(mine, "Your Total Tally"), 0, 0, 1, 2);
    const std::array<QString, 4> mineCaptions = {"Total Games:", "Your Wins",
                                                 "Total Times you've Pellamy: ", "Spare Count:"};
    // mylabels_[0..3] show grid cells 1 to 4 of row 0 in showMine; index 3 is the spare count
    // hidden below.
    for (int i = 0; i < 4; ++i) {
        auto* caption = plain(mineCaptions[static_cast<std::size_t>(i)], mine);
        mylabels_[static_cast<std::size_t>(i)] = counter(mine, QString("mylabel_%1").arg(i + 1));
        mineGrid->addWidget(caption, i + 1, 0);
        mineGrid->addWidget(mylabels_[static_cast<std::size_t>(i)], i + 1, 1);
        if (i == 3)
            mylabel4Caption_ = caption;
    }
    // The spare counter is kept and saved but has nothing to show.
    mylabel4Caption_->setObjectName("mylabel_4caption");
    mylabel4Caption_->hide();
    mylabels_[3]->hide();

    // The selected opponent.
    QFrame* his = panel(this, "panel_his");
    auto* hisGrid = new QGridLayout(his);
    hisGrid->setContentsMargins(12, 8, 12, 10);
    // Until a followed player is chosen the panel names no one.
    label_hisnametop_ = heading(his, "Choose a Player Being Tallied");
    label_hisnametop_->setObjectName("label_hisnametop");
    hisGrid->addWidget(label_hisnametop_, 0, 0, 1, 3);
    auto* total = plain("Total", his);
    auto* session = plain("Session", his);
    for (QLabel* column : {total, session}) {
        column->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont f = column->font();
        f.setUnderline(true);
        column->setFont(f);
    }
    hisGrid->addWidget(total, 1, 1);
    hisGrid->addWidget(session, 1, 2);
    label_hisname_ = plain("His Wins:", his);
    label_hisname_->setObjectName("label_hisname");
    const std::array<QLabel*, 4> rows = {plain("Number of Games", his), label_hisname_,
                                         plain("Your Wins:", his), plain("Neither Won:", his)};
    // labels_[0..3] form the Total column and labels_[4..7] the Session column, row by row, so
    // showOpponent puts the first four of the records' eight counters under Total and the last
    // four under Session.
    for (int i = 0; i < 4; ++i) {
        const auto at = static_cast<std::size_t>(i);
        labels_[at] = counter(his, QString("label_%1").arg(i + 1));
        labels_[at + 4] = counter(his, QString("label_%1").arg(i + 5));
        hisGrid->addWidget(rows[at], i + 2, 0);
        hisGrid->addWidget(labels_[at], i + 2, 1);
        hisGrid->addWidget(labels_[at + 4], i + 2, 2);
    }
    hisGrid->setColumnStretch(0, 1);

    auto* ok = new QPushButton("Ok", this);
    ok->setObjectName("button_done");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::hide);
    auto* reset = new QPushButton("Reset Tally", this);
    reset->setObjectName("button_reset");
    connect(reset, &QPushButton::clicked, this, &Ttallylist::button_resetClick);

    auto* left = new QVBoxLayout(players);
    left->setContentsMargins(12, 8, 12, 12);
    left->addWidget(inGame);
    left->addWidget(checklist_, 1);
    left->addSpacing(6);
    left->addWidget(beingTallied);
    left->addWidget(listbox_tally_, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(mine);
    right->addSpacing(6);
    right->addWidget(his);
    right->addStretch();
    auto* panels = new QHBoxLayout;
    panels->setSpacing(14);
    panels->addWidget(players, 1);
    panels->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(reset);
    buttons->addStretch();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);
    column->addLayout(panels, 1);
    column->addLayout(buttons);

    // itemChanged also fires when the window sets a check state itself; afterTick drops those
    // while drawing_ is set.
    connect(checklist_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        afterTick(checklist_, item, &Ttallylist::checklistClickCheck);
    });
    connect(listbox_tally_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        afterTick(listbox_tally_, item, &Ttallylist::listbox_tallyClickCheck);
    });
    // A row of -1 comes from clearing or deselecting, not from a user's choice, so it changes
    // nothing.
    connect(listbox_tally_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!drawing_ && row >= 0)
            listbox_tallyClick(row);
    });

    // The records are shown before the window is first opened; the checklist stays empty until
    // loadchecklist is called.
    refresh();
    resize(520, 420);
}

void Ttallylist::afterTick(QListWidget* list, QListWidgetItem* item,
                           void (Ttallylist::*handler)(int)) {
    if (drawing_)
        return;
    // The list is still inside its own click when it reports the change; a question box
    // or a removal waits until it is done.
    const int index = list->row(item);
    QMetaObject::invokeMethod(
        this, [this, handler, index] { (this->*handler)(index); }, Qt::QueuedConnection);
}

void Ttallylist::loadchecklist(const std::array<std::string, 6>& seatCaptions, int myseat) {
    // The new items' check states would otherwise come back through itemChanged as user ticks.
    drawing_ = true;
    checklist_->clear();
    // The records choose the names and their ticks from the six seat captions and the player's own
    // seat.
    for (const tally::CheckItem& entry : records_.loadchecklist(seatCaptions, myseat)) {
        auto* item = new QListWidgetItem(text(entry.name), checklist_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(entry.ticked ? Qt::Checked : Qt::Unchecked);
    }
    drawing_ = false;
}

void Ttallylist::refresh() {
    // showFollowed runs before showOpponent, which reads listbox_tally_'s current row.
    showFollowed();
    showChecklistTicks();
    showMine();
    showOpponent();
}

// Runs for a tick and an untick alike. Unticking a followed player, say Bob, still calls follow,
// and showChecklistTicks then ticks Bob again because isTallied holds; only the other list ends
// following.
void Ttallylist::checklistClickCheck(int index) {
    QListWidgetItem* item = checklist_->item(index);
    if (!item)
        return;
    // Following starts here; a player already followed stays followed.
    if (records_.follow(item->text().toStdString()))
        showFollowed();
    showChecklistTicks();
}

void Ttallylist::listbox_tallyClickCheck(int index) {
    QListWidgetItem* item = listbox_tally_->item(index);
    // Only an untick goes on; a change that leaves the item ticked is ignored.
    if (!item || item->checkState() == Qt::Checked)
        return;
    const QString name = item->text();
    if (confirm_("This will delete " + name + "'s Tally, Are you want to delete it?")) {
        // unfollow takes the row as the records' index, which holds because showFollowed draws
        // this list in the records' order.
        records_.unfollow(index);
        // Without the flag, taking the item and clearing the current row would reach
        // listbox_tallyClick through currentRowChanged.
        drawing_ = true;
        delete listbox_tally_->takeItem(index);
        // With no current row, showOpponent below shows zeros.
        listbox_tally_->setCurrentRow(-1);
        drawing_ = false;
        showChecklistTicks();
        showOpponent();
    } else {
        // Putting the tick back under drawing_ keeps it from being taken as a new user tick.
        drawing_ = true;
        item->setCheckState(Qt::Checked);
        drawing_ = false;
    }
}

void Ttallylist::listbox_tallyClick(int index) {
    // The index is checked against the records rather than the widget.
    if (index < 0 || static_cast<std::size_t>(index) >= records_.listbox_tally().size())
        return;
    const QString name = text(records_.listbox_tally()[static_cast<std::size_t>(index)]);
    label_hisname_->setText(name + " Wins:");
    label_hisnametop_->setText(name + "'s Tally");
    showOpponent();
}

void Ttallylist::button_resetClick() {
    if (!confirm_("Are you sure you want to reset the Tally?"))
        return;
    // After a reset every part may differ, so all four views are redrawn.
    records_.reset();
    refresh();
}

void Ttallylist::showFollowed() {
    const std::vector<std::string>& names = records_.listbox_tally();
    // An unchanged list is left as it is, keeping the current row and raising no row signals.
    bool same = listbox_tally_->count() == static_cast<int>(names.size());
    for (int i = 0; same && i < listbox_tally_->count(); ++i)
        same = listbox_tally_->item(i)->text() == text(names[static_cast<std::size_t>(i)]);
    if (same)
        return;
    drawing_ = true;
    // Read before clear, which drops the current row.
    const int selected = listbox_tally_->currentRow();
    listbox_tally_->clear();
    for (const std::string& name : names) {
        auto* item = new QListWidgetItem(text(name), listbox_tally_);
        // Only this list's items are selectable, so it alone has a current row for showOpponent.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    // Names are only ever added at the end or all removed, so a selection keeps its index.
    if (selected >= 0 && selected < listbox_tally_->count())
        listbox_tally_->setCurrentRow(selected);
    drawing_ = false;
}

void Ttallylist::showChecklistTicks() {
    // A tick here says whether the player is followed; only the other list stops it.
    drawing_ = true;
    for (int i = 0; i < checklist_->count(); ++i) {
        QListWidgetItem* item = checklist_->item(i);
        item->setCheckState(records_.isTallied(item->text().toStdString()) ? Qt::Checked
                                                                           : Qt::Unchecked);
    }
    drawing_ = false;
}

void Ttallylist::showMine() {
    const tally::StringGrid& grid = records_.stringgrid_scores();
    // Column c of row 0 goes to mylabels_[c - 1]: c = 1 fills the Total Games counter, c = 4 the
    // hidden spare count.
    for (int c = 1; c <= 4; ++c)
        mylabels_[static_cast<std::size_t>(c - 1)]->setText(text(grid.cell(c, 0)));
}

void Ttallylist::showOpponent() {
    const int index = listbox_tally_->currentRow();
    // A row the records do not cover shows eight zeros, so no earlier opponent's numbers stay on
    // screen.
    const bool shown =
        index >= 0 && static_cast<std::size_t>(index) < records_.listbox_tally().size();
    const std::array<std::string, 8> values =
        shown ? records_.counters(index)
              : std::array<std::string, 8>{"0", "0", "0", "0", "0", "0", "0", "0"};
    for (std::size_t i = 0; i < values.size(); ++i)
        labels_[i]->setText(text(values[i]));
}

} // namespace pellamy::windows
