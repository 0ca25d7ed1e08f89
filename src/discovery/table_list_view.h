#pragma once
// The list of tables as both the lobby and the game's "Host or Join a Table" window show
// it: one row per table, sorted by open seats, with its name, address and port, seated
// players and spectators, whether a game is on, and the marks to win. Every text in it
// came from the network and is shown as plain text. A double click (or Enter) on a row
// activates its table; the selection stays on its table while the list changes.

#include "discovery/table_list.h"

#include <QString>
#include <QTreeWidget>

#include <optional>
#include <vector>

namespace pellamy::discovery {

class TableListView : public QTreeWidget {
    Q_OBJECT
public:
    enum Column {
        NameColumn,
        AddressColumn,
        SeatedColumn,
        SpectatorsColumn,
        GameColumn,
        MarksColumn,
        ColumnCount
    };

    explicit TableListView(QWidget* parent = nullptr);

    // Shows the rows, sorted.
    void setRows(std::vector<TableRow> rows);
    const std::vector<TableRow>& rows() const { return rows_; }
    // The table of the selected row.
    std::optional<TableRow> current() const;
    // Selects the row of a table (by address and port); false when it is not listed.
    bool select(const std::string& host, std::uint16_t port);

    // What the empty list says (looking for tables, or why none can be seen).
    void setEmptyText(const QString& text);
    QString emptyText() const { return emptyText_; }

signals:
    // A double click or Enter on the table's row.
    void tableActivated(const pellamy::discovery::TableRow& row);
    // The player selected the table's row (not the list changing under the selection).
    void tableChosen(const pellamy::discovery::TableRow& row);
    // The selected table, or what is known of it, changed in any way.
    void currentTableChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<TableRow> rows_;
    QString emptyText_;
};

} // namespace pellamy::discovery

// Carried by the list's signals.
Q_DECLARE_METATYPE(pellamy::discovery::TableRow)
