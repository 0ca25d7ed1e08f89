/*
 * Shows the spy entries in a tool window kept above others, and tracks the row under the pointer
 * through an event filter on the list's viewport. The context menu's one action reads that hovered
 * row, takes the seat from its text with spyEntrySeat and hands it to the kicking callback; the
 * host enables the action and sets the callback for it to do anything.
 */
#include "windows/spylist_form.h"

#include "windows/side_window_rules.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace pellamy::windows {

Tspylist::Tspylist(QWidget* parent)
    : look::SideWindow(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName("Tspylist");
    setWindowTitle("Pellamy - Spys");
    QLabel* title = caption("Spy List", this, 16);
    title->setAlignment(Qt::AlignCenter);

    list_ = new QListWidget(this);
    list_->setObjectName("listbox_spys");
    // Tracking on the viewport delivers moves with no button held, so hover_ follows the pointer;
    // the filter installed next receives them.
    list_->setMouseTracking(true);
    list_->viewport()->setMouseTracking(true);
    list_->viewport()->installEventFilter(this);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);

    menu_ = new QMenu(this);
    menu_->setObjectName("popup_kick");
    remove_ = menu_->addAction("Remove From Game");
    remove_->setObjectName("popup_kickhim");
    remove_->setEnabled(false);
    connect(remove_, &QAction::triggered, this, &Tspylist::popup_kickhimClick);
    connect(list_, &QListWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { menu_->popup(list_->viewport()->mapToGlobal(at)); });

    auto* done = new QPushButton("Done", this);
    done->setObjectName("button_done");
    connect(done, &QPushButton::clicked, this, &QDialog::hide);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->addWidget(title);
    column->addWidget(list_);
    column->addWidget(done, 0, Qt::AlignHCenter);
    resize(220, 240);
}

void Tspylist::setEntries(const std::vector<std::string>& entries) {
    // Skipping an identical list keeps hover_ and any selection when the client sends the same
    // entries again.
    if (entries == this->entries())
        return;
    list_->clear();
    for (const std::string& entry : entries)
        list_->addItem(QString::fromStdString(entry));
    // After a rebuild the row under the pointer is unknown until the next mouse move.
    hover_ = -1;
}

std::vector<std::string> Tspylist::entries() const {
    std::vector<std::string> out;
    for (int i = 0; i < list_->count(); ++i)
        out.push_back(list_->item(i)->text().toStdString());
    return out;
}

void Tspylist::setRemoveEnabled(bool enabled) {
    remove_->setEnabled(enabled);
}

bool Tspylist::removeEnabled() const {
    return remove_->isEnabled();
}

void Tspylist::popup_kickhimClick() {
    // Returns quietly when the action is off, the pointer was over no entry, the remembered row is
    // past the list's end, or no callback is set.
    if (!remove_->isEnabled() || hover_ < 0 || hover_ >= list_->count() || !kicking_)
        return;
    if (std::optional<int> seat = spyEntrySeat(list_->item(hover_)->text().toStdString()))
        kicking_(*seat);
}

bool Tspylist::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_->viewport() && event->type() == QEvent::MouseMove) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        const QModelIndex index = list_->indexAt(at);
        hover_ = index.isValid() ? index.row() : -1;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace pellamy::windows
