#pragma once
// "Add a Table": the address of a table on another network ("gamebox.example.org",
// "203.0.113.7:7790") or an invitation link to it ("pellamy://203.0.113.7"), checked
// before it is taken, with the reason shown when it is not a table's address.

#include "client/invitation.h"
#include "windows/side_window_style.h"

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace pellamy::lobby {

class AddTableDialog : public windows::SideWindow {
    Q_OBJECT
public:
    explicit AddTableDialog(QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    QString problem() const;
    // The address read from the field, once "Add" accepted it.
    std::optional<client::TableAddress> address() const { return address_; }

    // "Add": reads the field; accepts the dialog, or shows why not.
    void addClick();

private:
    QLineEdit* field_;
    QLabel* problem_;
    QPushButton* add_;
    std::optional<client::TableAddress> address_;
};

} // namespace pellamy::lobby
