/*
 * Builds the window for choosing to host or join: a name field limited in bytes, an editable
 * address combo, a live list of tables from discovery::TableBrowser, the router check box and the
 * Host and Join buttons. The browser runs only between showEvent and hideEvent, and showTables
 * refreshes the list when the browser reports rows or a problem. hostClick and joinClick check
 * their input, show any problem through setProblem, and otherwise emit hostChosen or joinChosen.
 * setInvitations and setRouterStatus store their inputs, then buildInvitations rebuilds the
 * invitation panel from them. The window has a fixed size, so fitSize runs after every change in
 * height.
 */
#include "windows/connect_form.h"

#include "chat/byte_limit.h"
#include "client/invitation.h"
#include "discovery/table_browser.h"
#include "discovery/table_list_view.h"
#include "net/limits.h"
#include "platform/router_rules.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace pellamy::windows {

namespace {

QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    // Word wrap lets long hints and problems grow downward instead of widening the fixed-size
    // window; callers that need a single line turn it off.
    label->setWordWrap(true);
    return label;
}

} // namespace

Tconnect::Tconnect(QWidget* parent) : look::SideWindow(parent, Qt::Tool) {
    setObjectName("Tconnect");
    setWindowTitle("Pellamy - Host or Join a Table");
    QLabel* title = caption("Host or Join a Table", this, 16);
    title->setAlignment(Qt::AlignCenter);

    QFrame* form = panel(this, "panel_choice");
    name_ = new QLineEdit(form);
    name_->setObjectName("edit_name");
    // The validator is given the byte limit from net::limits::kNameBytes, so the limit is counted
    // in bytes of the name and not in characters.
    name_->setValidator(new chat::ByteLimit(net::limits::kNameBytes, name_));
    address_ = new QComboBox(form);
    address_->setObjectName("combo_address");
    address_->setEditable(true);
    // NoInsert keeps an address typed and confirmed with Enter from being added to the list, which
    // holds only the addresses passed to setChoice.
    address_->setInsertPolicy(QComboBox::NoInsert);
    address_->lineEdit()->setMaxLength(static_cast<int>(client::kAddressTextBytes));
    address_->lineEdit()->setPlaceholderText("192.168.1.20");
    address_->setMinimumWidth(250);
    auto* fields = new QFormLayout;
    // The rows' captions are made here: a caption QFormLayout makes itself is rich text.
    for (auto [caption, field] : {std::pair<const char*, QWidget*>{"Your name:", name_},
                                  std::pair<const char*, QWidget*>{"Table address:", address_}}) {
        QLabel* label = plainLabel(caption, form);
        label->setWordWrap(false);
        fields->addRow(label, field);
    }
    QLabel* hint = plainLabel("The host's IP address or name, or an invitation link. Add "
                              ":PORT for a table not on port 7772.",
                              form);
    QFont small = hint->font();
    // A font set in pixels reports a point size of -1, so then its pixel size is scaled instead.
    // For example, 12 px becomes 10 (12*9/10 rounds down), and 9 px would give 8 but is held at 9.
    if (small.pointSizeF() > 0)
        small.setPointSizeF(small.pointSizeF() * 0.9);
    else
        small.setPixelSize(std::max(9, small.pixelSize() * 9 / 10));
    hint->setFont(small);
    // The tables on this network, live while the window shows.
    QLabel* found = plainLabel("Tables on your network (double-click one to join it):", form);
    browser_ = new discovery::TableBrowser(this);
    tables_ = new discovery::TableListView(form);
    tables_->setMinimumHeight(tables_->fontMetrics().height() * 7);
    // Both signals lead to the same refresh, because the empty-list text depends on the problem
    // and the rows on the list.
    connect(browser_, &discovery::TableBrowser::changed, this, &Tconnect::showTables);
    connect(browser_, &discovery::TableBrowser::problemChanged, this, &Tconnect::showTables);
    connect(tables_, &discovery::TableListView::tableChosen, this,
            [this](const discovery::TableRow& row) {
                address_->setCurrentText(
                    QString::fromStdString(client::addressText({row.host, row.port})));
            });
    // A double click writes the table's address into the field first, because joinClick reads and
    // checks the field, not the row.
    connect(tables_, &discovery::TableListView::tableActivated, this,
            [this](const discovery::TableRow& row) {
                address_->setCurrentText(
                    QString::fromStdString(client::addressText({row.host, row.port})));
                joinClick();
            });
    // The first call sets the list's empty text before the browser has ever run; showEvent starts
    // the browser and refreshes again.
    showTables();
    problem_ = look::SideWindow::problemLabel(form);
    auto* formColumn = new QVBoxLayout(form);
    formColumn->setContentsMargins(14, 12, 14, 12);
    formColumn->addLayout(fields);
    formColumn->addWidget(hint);
    formColumn->addSpacing(4);
    formColumn->addWidget(found);
    formColumn->addWidget(tables_, 1);
    formColumn->addWidget(problem_);

    host_ = new QPushButton("Host a Table", this);
    host_->setObjectName("button_host");
    host_->setToolTip("Open a table on this computer (port 7772) for others to join");
    join_ = new QPushButton("Join", this);
    join_->setObjectName("button_join");
    join_->setToolTip("Join the table at the address above");
    join_->setDefault(true);
    router_ = new QCheckBox(platform::kOpenRouterPortText, this);
    router_->setObjectName("check_openrouterport");
    router_->setToolTip("While your table is open, your router forwards its port to this "
                        "computer (UPnP or NAT-PMP), and this window shows the public link");
    // clicked, unlike toggled, fires only on the player's own clicks, so setOpenRouterPort can set
    // the box without emitting openRouterPortChosen.
    connect(router_, &QCheckBox::clicked, this, &Tconnect::openRouterPortChosen);
    connect(host_, &QPushButton::clicked, this, &Tconnect::hostClick);
    connect(join_, &QPushButton::clicked, this, &Tconnect::joinClick);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(host_);
    buttons->addWidget(join_);
    buttons->addStretch();

    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(18, 14, 18, 14);
    column_->setSpacing(12);
    column_->addWidget(title);
    column_->addWidget(form);
    column_->addWidget(router_, 0, Qt::AlignHCenter);
    column_->addLayout(buttons);
    fitSize();
}

void Tconnect::fitSize() {
    // adjustSize lets the layout settle first. The fixed size is then the size hint, at least 560
    // pixels wide, so content added or removed later needs another call.
    adjustSize();
    setFixedSize(sizeHint().expandedTo(QSize(560, 0)));
}

void Tconnect::showEvent(QShowEvent* event) {
    look::SideWindow::showEvent(event);
    // Tables are browsed only while the window is visible; hideEvent stops the browser before the
    // base class hides the window.
    browser_->start();
    showTables();
}

void Tconnect::hideEvent(QHideEvent* event) {
    browser_->stop();
    look::SideWindow::hideEvent(event);
}

void Tconnect::showTables() {
    const QString problem = browser_->problem();
    tables_->setEmptyText(problem.isEmpty()
                              ? "Looking for tables on your network..."
                              : "Tables on your network cannot be seen: " + problem + ".");
    tables_->setRows(browser_->rows());
}

void Tconnect::setChoice(const QString& name, const QStringList& addresses) {
    name_->setText(name);
    address_->clear();
    address_->addItems(addresses);
    // Index 0 is the newest address, so it is shown first; with no addresses, index -1 selects no
    // item.
    address_->setCurrentIndex(addresses.isEmpty() ? -1 : 0);
}

QString Tconnect::playerName() const {
    return name_->text();
}

QString Tconnect::address() const {
    return address_->currentText();
}

bool Tconnect::openRouterPort() const {
    return router_->isChecked();
}

void Tconnect::setOpenRouterPort(bool on) {
    router_->setChecked(on);
}

void Tconnect::setRouterStatus(const QString& text, const QString& publicLink) {
    routerText_ = text;
    publicLink_ = publicLink;
    // The router text and public link are stored, not shown directly: the panel is rebuilt from
    // the stored values so that they appear together with the links.
    buildInvitations();
}

void Tconnect::setInvitations(const std::vector<std::string>& links, const std::string& own) {
    ownLinks_ = links;
    ownOnly_ = own;
    buildInvitations();
}

void Tconnect::buildInvitations() {
    // The panel of an earlier showing goes: the addresses may have changed since.
    delete invitationPanel_;
    invitationPanel_ = nullptr;
    links_.clear();
    // With no links of either kind the panel stays removed and links_ stays empty; the window is
    // only shrunk back.
    if (ownLinks_.empty() && ownOnly_.empty()) {
        fitSize();
        return;
    }
    std::vector<std::string> shown = ownLinks_;
    QString lead = "Your table is open. Send the players who should join one of these links; "
                   "a click on it starts Pellamy at your table:";
    // ownOnly_ stands in only when there are no network links. Its text warns that just this
    // computer can join unless a public link will be listed as well.
    if (shown.empty()) {
        shown.push_back(ownOnly_);
        lead = publicLink_.isEmpty()
                   ? "Your table is open, but this computer has no network address besides its "
                     "own: only players on this computer can join, with this link:"
                   : "Your table is open. Send the players who should join this link; a click "
                     "on it starts Pellamy at your table:";
    }
    // The public link always comes first. For example, links {a, b} with public link p give the
    // rows p, a, b, and links_ records them in that order.
    if (!publicLink_.isEmpty())
        shown.insert(shown.begin(), publicLink_.toStdString());
    invitationPanel_ = panel(this, "panel_invitations");
    auto* rows = new QVBoxLayout(invitationPanel_);
    rows->setContentsMargins(14, 12, 14, 12);
    rows->addWidget(plainLabel(lead, invitationPanel_));
    if (!routerText_.isEmpty()) {
        QLabel* router = plainLabel(routerText_, invitationPanel_);
        router->setObjectName("label_router");
        rows->addWidget(router);
    }
    for (const std::string& link : shown) {
        const QString text = QString::fromStdString(link);
        links_.push_back(text);
        auto* field = new QLineEdit(text, invitationPanel_);
        field->setObjectName("edit_invitation");
        field->setReadOnly(true);
        field->setCursorPosition(0);
        auto* copy = new QPushButton("Copy", invitationPanel_);
        copy->setObjectName("button_copy");
        copy->setToolTip("Copy the link, to paste it into a message to a friend");
        // Each button keeps its own text; the loop searches the current panel, and an older
        // panel's buttons were deleted with that panel.
        connect(copy, &QPushButton::clicked, this, [this, copy, text] {
            QApplication::clipboard()->setText(text);
            // The press shows what happened; the other buttons go back to "Copy".
            for (QPushButton* other : invitationPanel_->findChildren<QPushButton*>())
                other->setText(other == copy ? "Copied" : "Copy");
        });
        auto* row = new QHBoxLayout;
        row->addWidget(field, 1);
        row->addWidget(copy);
        rows->addLayout(row);
    }
    // The panel is added last in the column, below the buttons, and fitSize grows the fixed window
    // to make room for it.
    column_->addWidget(invitationPanel_);
    fitSize();
}

std::vector<QString> Tconnect::invitations() const {
    return links_;
}

void Tconnect::setProblem(const QString& text) {
    problem_->setText(text);
    // The label takes space only while it has text, so the window is refitted after each change.
    problem_->setVisible(!text.isEmpty());
    fitSize();
}

QString Tconnect::problem() const {
    return problem_->text();
}

QString Tconnect::checkedName() {
    // The field text passes through client::playerNameFrom; only the result counts, and an empty
    // result is refused.
    const QString name =
        QString::fromStdString(client::playerNameFrom(name_->text().toStdString()));
    if (name.isEmpty()) {
        setProblem("Enter your name: the other players see it at the table.");
        name_->setFocus();
        return {};
    }
    // The field is rewritten with the accepted form, so it matches the name that is emitted.
    name_->setText(name);
    return name;
}

void Tconnect::hostClick() {
    const QString name = checkedName();
    if (name.isEmpty())
        return;
    // The problem is cleared before the signal, so a handler that finds a new problem can set one
    // that stays.
    setProblem({});
    emit hostChosen(name);
}

void Tconnect::joinClick() {
    const QString name = checkedName();
    if (name.isEmpty())
        return;
    const client::AddressReading reading =
        client::readTableAddress(address_->currentText().toStdString());
    // With no address in the reading, its problem text is shown and the focus goes to the address
    // field.
    if (!reading.address) {
        setProblem(QString::fromStdString(reading.problem));
        address_->setFocus();
        return;
    }
    const QString address = QString::fromStdString(client::addressText(*reading.address));
    // The field is rewritten with client::addressText of what was read, and joinChosen carries the
    // same canonical text.
    address_->setCurrentText(address);
    setProblem({});
    emit joinChosen(name, address);
}

} // namespace pellamy::windows
