#include "discovery/table_list_view.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace pellamy::discovery {

namespace {

// Rows with room around their words, so the list reads as a list of tables.
class RoomyRows : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(size.height(), option.fontMetrics.height() + 10));
        return size;
    }
};

QString text(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

bool sameTable(const TableRow& a, const TableRow& b) {
    return a.host == b.host && a.port == b.port && a.source == b.source;
}

} // namespace

TableListView::TableListView(QWidget* parent) : QTreeWidget(parent) {
    setObjectName("list_tables");
    setColumnCount(ColumnCount);
    setHeaderLabels({"Table", "Address", "Players", "Spectators", "Game", "Marks to win"});
    setRootIsDecorated(false);
    setItemDelegate(new RoomyRows(this));
    setAlternatingRowColors(true);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideRight);
    // The list's own order (by open seats) is the one that counts; no header sorting.
    setSortingEnabled(false);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    for (int c = AddressColumn; c < ColumnCount; ++c)
        header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    header()->setSectionsMovable(false);
    for (int c = SeatedColumn; c < ColumnCount; ++c)
        headerItem()->setTextAlignment(c, Qt::AlignCenter);
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        const int index = indexOfTopLevelItem(item);
        if (index >= 0 && index < static_cast<int>(rows_.size()))
            emit tableActivated(rows_[static_cast<std::size_t>(index)]);
    });
    // setRows() blocks this signal while it rebuilds: only the player's choices come here.
    connect(this, &QTreeWidget::currentItemChanged, this, [this] {
        emit currentTableChanged();
        if (const std::optional<TableRow> row = current())
            emit tableChosen(*row);
    });
}

void TableListView::setRows(std::vector<TableRow> rows) {
    sortRows(rows);
    const std::optional<TableRow> was = current();
    rows_ = std::move(rows);
    QTreeWidgetItem* keep = nullptr;
    {
        const QSignalBlocker quiet(this);
        clear();
        for (const TableRow& row : rows_) {
            // QTreeWidgetItem draws its texts as plain text: nothing in them is markup.
            auto* item = new QTreeWidgetItem(this);
            item->setText(NameColumn, text(row.name));
            item->setText(AddressColumn, text(addressColumn(row)));
            item->setText(SeatedColumn, text(seatedColumn(row)));
            item->setText(SpectatorsColumn, text(spectatorsColumn(row)));
            item->setText(GameColumn, text(gameColumn(row)));
            item->setText(MarksColumn, text(marksColumn(row)));
            for (int c = SeatedColumn; c < ColumnCount; ++c)
                item->setTextAlignment(c, Qt::AlignCenter);
            // A table nobody can sit at or watch is greyed.
            if (row.reach == TableRow::Reach::Unreachable || (!canJoin(row) && !canWatch(row))) {
                for (int c = 0; c < ColumnCount; ++c)
                    item->setForeground(c, palette().color(QPalette::Disabled, QPalette::Text));
            }
            if (was && sameTable(*was, row))
                keep = item;
        }
        if (keep)
            setCurrentItem(keep);
        else
            setCurrentItem(nullptr);
    } // the player's choices alone are told as choices
    viewport()->update();
    // The selected table may have gone, or its counts changed: the buttons follow.
    if (was || keep)
        emit currentTableChanged();
}

std::optional<TableRow> TableListView::current() const {
    const int index = indexOfTopLevelItem(currentItem());
    // The current row, as a click makes it (before the click's selection is drawn).
    if (index < 0 || index >= static_cast<int>(rows_.size()))
        return std::nullopt;
    return rows_[static_cast<std::size_t>(index)];
}

bool TableListView::select(const std::string& host, std::uint16_t port) {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].host == host && rows_[i].port == port) {
            setCurrentItem(topLevelItem(static_cast<int>(i)));
            return true;
        }
    }
    return false;
}

void TableListView::setEmptyText(const QString& text) {
    if (text == emptyText_)
        return;
    emptyText_ = text;
    viewport()->update();
}

void TableListView::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && current()) {
        emit tableActivated(*current());
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void TableListView::paintEvent(QPaintEvent* event) {
    QTreeWidget::paintEvent(event);
    if (topLevelItemCount() > 0 || emptyText_.isEmpty())
        return;
    QPainter p(viewport());
    p.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    // drawText with a rectangle draws plain text; the text may carry a daemon's message.
    p.drawText(viewport()->rect().adjusted(12, 8, -12, -8), Qt::AlignCenter | Qt::TextWordWrap,
               emptyText_);
}

} // namespace pellamy::discovery
