/*
 * Builds a modal form that takes a table's address or invitation link and checks it with
 * client::readTableAddress only when "Add" is clicked. A good reading is kept and the dialog
 * accepts. Otherwise the reason appears under the field and the dialog stays open. Callers read
 * address() once exec() has returned Accepted.
 */
#include "lobby/add_table_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pellamy::lobby {

AddTableDialog::AddTableDialog(QWidget* parent) : look::SideWindow(parent) {
    setObjectName("AddTableDialog");
    setWindowTitle("The Orbeck Lobby - Add a Table");
    setModal(true);

    QFrame* form = panel(this, "panel_address");
    auto* lead = new QLabel("The address of a table on another network, or an invitation link "
                            "to it. Add :PORT for a table not on port 7772.",
                            form);
    lead->setTextFormat(Qt::PlainText);
    lead->setWordWrap(true);
    field_ = new QLineEdit(form);
    field_->setObjectName("edit_address");
    // Caps the typed text at kAddressTextBytes characters.
    field_->setMaxLength(static_cast<int>(client::kAddressTextBytes));
    field_->setPlaceholderText("gamebox.example.org or pellamy://203.0.113.7");
    problem_ = look::SideWindow::problemLabel(form);
    auto* formColumn = new QVBoxLayout(form);
    formColumn->setContentsMargins(14, 12, 14, 12);
    formColumn->addWidget(lead);
    formColumn->addWidget(field_);
    formColumn->addWidget(problem_);

    add_ = new QPushButton("Add", this);
    add_->setObjectName("button_add");
    // "Add" is the default button, so Enter in the field runs addClick; Cancel is kept from
    // becoming the default, so Enter never rejects the dialog.
    add_->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("button_cancel");
    cancel->setAutoDefault(false);
    connect(add_, &QPushButton::clicked, this, &AddTableDialog::addClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(add_);
    buttons->addWidget(cancel);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 14, 18, 14);
    column->setSpacing(12);
    column->addWidget(caption("Add a Table", this, 16));
    column->addWidget(form);
    column->addLayout(buttons);
    setMinimumWidth(440);
    field_->setFocus();
}

QString AddTableDialog::problem() const {
    // While the label is hidden the problem reads as empty, whatever text the label holds.
    return problem_->isHidden() ? QString() : problem_->text();
}

void AddTableDialog::addClick() {
    const client::AddressReading reading = client::readTableAddress(field_->text().toStdString());
    if (!reading.address) {
        problem_->setText(QString::fromStdString(reading.problem));
        problem_->show();
        // The dialog grows to fit the reason, which may wrap onto several lines, and focus goes
        // back to the field so the address can be corrected at once.
        adjustSize();
        field_->setFocus();
        return;
    }
    // address_ is set only here, on a successful reading, so a dialog closed with Cancel leaves
    // address() empty.
    address_ = reading.address;
    accept();
}

} // namespace pellamy::lobby
