/*
 * Shows the lobby window: the tables the browser finds on the network and the added tables the
 * prober asks about, merged into one list. Through the GameStarter it joins, watches or hosts a
 * table. Every change from the browser or the prober runs refresh(). refresh() rebuilds the rows,
 * keeps track of the table the player chose, picks one for the player while none is chosen, and
 * updates the buttons and the status line. The status line shows the last action's message first,
 * then the browser's problem, then how-to text. Added tables live in added_; each change is saved
 * to the settings file and handed to the prober. The constructor loads the name and the added
 * tables, and start() must follow to begin browsing and probing.
 */
#include "lobby/lobby_window.h"

#include "chat/byte_limit.h"
#include "client/settings.h"
#include "discovery/table_list_view.h"
#include "lobby/add_table_dialog.h"
#include "net/limits.h"
#include "platform/network_addresses.h"
#include "platform/paths.h"
#include "platform/profile_file.h"
#include "platform/single_instance.h"

#include <QDateTime>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace pellamy::lobby {

namespace {

platform::ProfileFile settingsFile() {
    // Each call opens the settings file anew; the window holds no ProfileFile of its own.
    return platform::ProfileFile(platform::Paths::dataFile(client::kSettingsFile));
}

QString qs(const std::string& text) {
    // Takes the string's bytes as UTF-8, with the length given explicitly.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString quoted(const discovery::TableRow& row) {
    return "\"" + qs(row.name) + "\"";
}

bool sameRow(const discovery::TableRow& a, const discovery::TableRow& b) {
    // All four fields must match, so a network table that changes its name no longer matches the
    // followed row, and refresh() reports it as closed.
    return a.host == b.host && a.port == b.port && a.name == b.name && a.source == b.source;
}

} // namespace

TLobby::TLobby(LobbyOptions options, QWidget* parent)
    : look::SideWindow(parent, Qt::Window), options_(options), browser_(this),
      prober_(this, options.probeIntervalMs, options.answerWaitMs, options.repeatMs),
      starter_(this, options.linkPort) {
    setObjectName("TLobby");
    setWindowTitle(kLobbyCaption);

    QLabel* title = caption(kLobbyCaption, this, 24);
    title->setObjectName("label_caption");
    QLabel* subtitle = new QLabel("Pellamy tables on your network, and the ones you added", this);
    QFont small = subtitle->font();
    small.setPixelSize(13);
    small.setItalic(true);
    subtitle->setFont(small);

    // The player's name, the one the game keeps.
    QFrame* player = panel(this, "panel_player");
    name_ = new QLineEdit(player);
    name_->setObjectName("edit_name");
    // The validator bounds the name by net::limits::kNameBytes.
    name_->setValidator(new chat::ByteLimit(net::limits::kNameBytes, name_));
    name_->setPlaceholderText("the name the other players see");
    auto* nameRow = new QFormLayout(player);
    nameRow->setContentsMargins(14, 10, 14, 10);
    nameRow->addRow("Your name:", name_);

    // The tables, and the line that says what went wrong.
    QFrame* list = panel(this, "panel_tables");
    tables_ = new discovery::TableListView(list);
    // The window sees the list's key presses so that Delete can remove an added table (see
    // eventFilter).
    tables_->installEventFilter(this);
    tables_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tables_, &QWidget::customContextMenuRequested, this, &TLobby::tableMenu);
    status_ = new QLabel(list);
    status_->setObjectName("label_status");
    status_->setTextFormat(Qt::PlainText);
    status_->setWordWrap(true);
    status_->setMinimumHeight(status_->fontMetrics().height() * 2);
    status_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(12, 12, 12, 8);
    listColumn->addWidget(tables_, 1);
    listColumn->addWidget(status_);

    join_ = new QPushButton("Join", this);
    join_->setObjectName("button_join");
    join_->setToolTip("Sit down at the selected table (a double click does the same)");
    join_->setDefault(true);
    watch_ = new QPushButton("Watch", this);
    watch_->setObjectName("button_watch");
    watch_->setToolTip("Watch the selected table from a spectator's place (every seat is taken)");
    host_ = new QPushButton("Host a Table", this);
    host_->setObjectName("button_host");
    host_->setToolTip("Open a table on this computer for the others to join");
    add_ = new QPushButton("Add a Table...", this);
    add_->setObjectName("button_add");
    add_->setToolTip("Keep a table of another network in the list, by its address or link");
    for (QPushButton* b : {join_, watch_, host_, add_}) {
        b->setMinimumHeight(28);
        b->setMinimumWidth(110);
        if (b != join_)
            b->setAutoDefault(false);
    }
    connect(join_, &QPushButton::clicked, this, &TLobby::joinClick);
    connect(watch_, &QPushButton::clicked, this, &TLobby::watchClick);
    connect(host_, &QPushButton::clicked, this, &TLobby::hostClick);
    connect(add_, &QPushButton::clicked, this, &TLobby::addClick);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(join_);
    buttons->addWidget(watch_);
    buttons->addStretch();
    buttons->addWidget(host_);
    buttons->addWidget(add_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 12, 18, 16);
    column->setSpacing(10);
    column->addWidget(title);
    column->addWidget(subtitle);
    column->addWidget(player);
    column->addWidget(list, 1);
    column->addLayout(buttons);
    resize(760, 500);
    setMinimumSize(600, 380);

    connect(&browser_, &discovery::TableBrowser::changed, this, &TLobby::refresh);
    connect(&browser_, &discovery::TableBrowser::problemChanged, this, &TLobby::refresh);
    connect(&prober_, &TableProber::changed, this, &TLobby::refresh);
    // Only choices the player makes are followed. While refresh() selects a table on the player's
    // behalf, choosingForPlayer_ is set and that selection is not recorded.
    connect(tables_, &discovery::TableListView::tableChosen, this,
            [this](const discovery::TableRow& row) {
                if (!choosingForPlayer_)
                    followed_ = row;
            });
    connect(tables_, &discovery::TableListView::currentTableChanged, this, &TLobby::updateButtons);
    // A double click joins a table with a free seat and otherwise asks to watch it; goTo reports
    // when neither is possible.
    connect(tables_, &discovery::TableListView::tableActivated, this,
            [this](const discovery::TableRow& row) { goTo(row, !discovery::canJoin(row)); });
    connect(&starter_, &GameStarter::gameLinked, this,
            [this] { showStatus("Pellamy has started and is on its way to the table.", false); });
    connect(&starter_, &GameStarter::gameEnded, this,
            [this] { showStatus("Pellamy has ended.", false); });

    // The name the game saved is preferred, and a name is made from the login name only when none
    // is saved. The added tables come from the same snapshot.
    const platform::ProfileText settings = settingsFile().snapshot();
    std::string name = client::loadTableChoice(settings).playername;
    if (name.empty())
        name = client::playerNameFrom(platform::loginName());
    name_->setText(qs(name));
    added_ = loadAddedTables(settings);
    refresh();
}

TLobby::~TLobby() = default;

// Browsing and probing begin only here, so the window shows nothing found until start() is called.
void TLobby::start() {
    // The keyboard starts in the list, unless the name is still to be typed.
    if (name_->text().isEmpty())
        name_->setFocus();
    else
        tables_->setFocus();
    browser_.start();
    // Hands the prober the added tables loaded by the constructor.
    prober_.setTables(added_);
    refresh();
}

QString TLobby::status() const {
    return status_->text();
}

void TLobby::refresh() {
    // Rows are rebuilt from both sources on every call.
    std::vector<discovery::TableRow> rows = lobbyRows(browser_.rows(), prober_.tables());
    // The table the player chose has gone from the network.
    if (followed_ && followed_->source == discovery::TableRow::Source::Network &&
        std::none_of(rows.begin(), rows.end(),
                     [&](const discovery::TableRow& r) { return sameRow(r, *followed_); })) {
        const discovery::TableRow gone = *followed_;
        followed_.reset();
        if (browser_.problem().isEmpty())
            showStatus("The table " + quoted(gone) + " has closed.", true);
    }
    const QString problem = browser_.problem();
    // A new reason why the network's tables cannot be seen outranks an older message.
    if (problem != lastProblem_) {
        lastProblem_ = problem;
        if (!problem.isEmpty())
            message_.clear();
    }
    tables_->setEmptyText(problem.isEmpty() ? QString(kNoTablesText)
                                            : qs(unseenTablesText(problem.toStdString())));
    tables_->setRows(rows);
    // Until the player chooses a table, the first one with a seat open is chosen for them,
    // ready for "Join" (the list is sorted: it has the most open seats).
    if (!followed_) {
        // The rows are read back from the view after setRows, so the choice follows the list as it
        // is shown.
        for (const discovery::TableRow& row : tables_->rows()) {
            if (!discovery::canJoin(row) || row.reach != discovery::TableRow::Reach::Reachable)
                continue;
            const std::optional<discovery::TableRow> now = tables_->current();
            // The selection changes only when the current row is another host and port, so a row
            // already chosen stays in place. Example: with A unreachable first and B reachable
            // with a seat open, B is selected.
            if (!now || now->host != row.host || now->port != row.port) {
                // The flag makes the tableChosen handler ignore this selection, so followed_ stays
                // empty and a later refresh may choose again.
                choosingForPlayer_ = true;
                tables_->select(row.host, row.port);
                choosingForPlayer_ = false;
            }
            break;
        }
    }
    showProblem();
    updateButtons();

    QStringList lines;
    for (const discovery::TableRow& row : tables_->rows())
        lines << QString("table: %1 | %2 | %3 | %4 | %5 | %6")
                     .arg(qs(row.name), qs(discovery::addressColumn(row)),
                          qs(discovery::seatedColumn(row)), qs(discovery::spectatorsColumn(row)),
                          qs(discovery::gameColumn(row)), qs(discovery::marksColumn(row)));
    // loggedRows_ starts empty, so the first list is logged even when it has no rows; after that,
    // only a changed list is logged.
    if (!loggedRows_ || lines != *loggedRows_) {
        loggedRows_ = lines;
        log(QString("tables: %1").arg(lines.size()));
        for (const QString& line : lines)
            log(line);
        // A picture once the list has been still for a moment (for the documentation).
        static const QString shot = qEnvironmentVariable("PELLAMY_SCREENSHOT");
        if (!shot.isEmpty()) {
            if (!screenshot_) {
                screenshot_ = new QTimer(this);
                screenshot_->setSingleShot(true);
                screenshot_->setInterval(700);
                connect(screenshot_, &QTimer::timeout, this, [this] {
                    if (grab().save(shot))
                        log("screenshot: " + shot);
                });
            }
            // The timer restarts on every change, so the picture is taken 700 ms after the list
            // last changed.
            screenshot_->start();
        }
    }
}

void TLobby::updateButtons() {
    const std::optional<discovery::TableRow> row = tables_->current();
    // With no current row, both buttons are off.
    join_->setEnabled(row && discovery::canJoin(*row));
    watch_->setEnabled(row && discovery::canWatch(*row));
}

void TLobby::showStatus(const QString& text, bool problem) {
    // The message stays until another replaces it or a new browser problem clears it.
    message_ = text;
    messageIsProblem_ = problem;
    showProblem();
}

void TLobby::showProblem() {
    // An action's own message first; else why the network's tables cannot be seen.
    QString text = message_;
    bool problem = messageIsProblem_;
    const QString daemon = browser_.problem();
    // Any message, even one that is not a problem, hides the browser's problem.
    if (text.isEmpty() && !daemon.isEmpty()) {
        text = qs(unseenTablesText(daemon.toStdString()));
        problem = true;
    }
    // Nothing to report: how the list is used.
    const QString shown = text.isEmpty() ? QString(kHowToText) : text;
    QPalette ink = status_->palette();
    ink.setColor(QPalette::WindowText, problem ? look::kProblemText : look::kDarkText);
    status_->setPalette(ink);
    status_->setText(shown);
    // The log records the message or problem, not the how-to text, and only when it changes.
    // Falling back to the how-to text logs an empty status once.
    if (text != loggedStatus_) {
        loggedStatus_ = text;
        log("status: " + text);
    }
}

std::string TLobby::checkedName() {
    // playerNameFrom decides what is left of the typed text; when nothing is left, the player is
    // sent back to the field.
    const std::string name = client::playerNameFrom(name_->text().toStdString());
    if (name.empty()) {
        showStatus("Enter your name first: the other players see it at the table.", true);
        name_->setFocus();
        return {};
    }
    // The field is rewritten so it shows the name exactly as it will be used.
    name_->setText(qs(name));
    return name;
}

void TLobby::rememberName(const std::string& name, const std::string& joined) {
    try {
        // Reads the stored choice, sets the name and, for a join, puts the table's address first
        // among the last addresses, then writes the choice back. Hosting passes no address, which
        // leaves that list as it was.
        settingsFile().edit([&](platform::ProfileStore& store) {
            client::TableChoice choice = client::loadTableChoice(store);
            choice.playername = name;
            if (!joined.empty())
                choice.lastaddresses =
                    client::withAddressFirst(std::move(choice.lastaddresses), joined);
            client::saveTableChoice(store, choice);
        });
    } catch (const std::exception& e) {
        // The game still starts with the name given; only the remembering failed.
        std::fprintf(stderr, "orbecklobby: %s\n", e.what());
    }
}

bool TLobby::launch(const std::vector<std::string>& arguments, const QString& what) {
    QString problem;
    QStringList shown;
    for (const std::string& a : arguments)
        shown << qs(a);
    // The arguments are logged before the attempt, so a failed start still shows what was tried.
    // On failure the starter's reason becomes the status line; on success it is `what`.
    log("start: " + shown.join(' '));
    if (!starter_.start(arguments, &problem)) {
        showStatus(problem, true);
        return false;
    }
    showStatus(what, false);
    return true;
}

void TLobby::goTo(const discovery::TableRow& row, bool watch) {
    // A row that cannot be joined but can be watched, when asked to join, gets "Every seat at ...
    // is taken: you can watch it."; a row that allows neither is called full.
    if (watch ? !discovery::canWatch(row) : !discovery::canJoin(row)) {
        showStatus(discovery::canWatch(row)
                       ? "Every seat at " + quoted(row) + " is taken: you can watch it."
                       : "The table " + quoted(row) + " is full.",
                   true);
        return;
    }
    const std::string name = checkedName();
    if (name.empty())
        return;
    const client::TableAddress at{row.host, row.port};
    // The name and address are saved before launching, so they are kept even when the game cannot
    // be started.
    rememberName(name, client::addressText(at));
    // A game that runs already would only come to the front: it is handed the table's
    // invitation link instead, and asks whether to leave its own table for it.
    if (platform::SingleInstance::markerPresent()) {
        launch({client::invitationLink(at)},
               "Pellamy is running already: it asks whether to leave its table for " + quoted(row) +
                   ".");
        return;
    }
    launch(joinArguments(name, at),
           (watch ? "Starting Pellamy to watch " : "Starting Pellamy at ") + quoted(row) + "...");
}

void TLobby::joinClick() {
    const std::optional<discovery::TableRow> row = tables_->current();
    if (!row) {
        showStatus("Choose a table in the list first.", true);
        return;
    }
    goTo(*row, false);
}

void TLobby::watchClick() {
    const std::optional<discovery::TableRow> row = tables_->current();
    if (!row) {
        showStatus("Choose a table in the list first.", true);
        return;
    }
    goTo(*row, true);
}

void TLobby::hostClick() {
    const std::string name = checkedName();
    if (name.empty())
        return;
    // With a game marked as running, hosting is refused and the player is told to close it or to
    // host from inside it.
    if (platform::SingleInstance::markerPresent()) {
        showStatus("Pellamy is running already. Close it first (or host from its File menu: "
                   "Host or Join a Table...).",
                   true);
        return;
    }
    rememberName(name);
    launch(hostArguments(name), "Starting Pellamy with a table of your own...");
}

void TLobby::addClick() {
    std::optional<client::TableAddress> address;
    // When addDialog_ is set, it is asked for the address instead of AddTableDialog being shown;
    // an empty result adds nothing.
    if (addDialog_) {
        address = addDialog_(this);
    } else {
        AddTableDialog dialog(this);
        if (dialog.exec() == QDialog::Accepted)
            address = dialog.address();
    }
    if (address)
        addTable(*address);
}

void TLobby::addTable(const client::TableAddress& address) {
    bool added = false;
    added_ = withTable(std::move(added_), address, &added);
    // withTable refused the table, so the list is searched again to tell a repeat from a full
    // list.
    if (!added) {
        const bool there = std::any_of(added_.begin(), added_.end(),
                                       [&](const auto& t) { return sameTable(t, address); });
        showStatus(there ? "The table at " + qs(client::addressText(address)) +
                               " is in the list already."
                         : QString("The list keeps at most %1 added tables: remove one first.")
                               .arg(static_cast<int>(kAddedTables)),
                   true);
        return;
    }
    // When saving fails, the table is still listed and probed, but it is not kept in the settings.
    try {
        settingsFile().edit([&](platform::ProfileStore& store) { saveAddedTables(store, added_); });
    } catch (const std::exception& e) {
        showStatus(QString("The table is listed, but it cannot be remembered: %1").arg(e.what()),
                   true);
    }
    prober_.setTables(added_);
    showStatus("Added the table at " + qs(client::addressText(address)) +
                   "; asking it how it is...",
               false);
    // Selects the new table by its host and port.
    tables_->select(address.host, address.port);
}

void TLobby::removeTable(const client::TableAddress& address) {
    const auto before = added_.size();
    added_.erase(std::remove_if(added_.begin(), added_.end(),
                                [&](const auto& t) { return sameTable(t, address); }),
                 added_.end());
    // When nothing matched, neither the settings nor the prober are touched.
    if (added_.size() == before)
        return;
    try {
        settingsFile().edit([&](platform::ProfileStore& store) { saveAddedTables(store, added_); });
    } catch (const std::exception& e) {
        showStatus(QString("The table cannot be forgotten: %1").arg(e.what()), true);
    }
    prober_.setTables(added_);
}

void TLobby::tableMenu(const QPoint& at) {
    // A right click first makes the row under the pointer current, so the menu acts on that row.
    if (QTreeWidgetItem* item = tables_->itemAt(at))
        tables_->setCurrentItem(item);
    const std::optional<discovery::TableRow> row = tables_->current();
    // Only added tables can be removed, so network rows get no menu.
    if (!row || row->source != discovery::TableRow::Source::Added)
        return;
    QMenu menu(this);
    menu.addAction(
        "Remove from the List",
        [this, table = client::TableAddress{row->host, row->port}] { removeTable(table); });
    menu.exec(tables_->viewport()->mapToGlobal(at));
}

bool TLobby::eventFilter(QObject* watched, QEvent* event) {
    // Delete on an added row removes it and consumes the key. Any other key, or Delete on a
    // network row, goes on to SideWindow.
    if (watched == tables_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        const std::optional<discovery::TableRow> row = tables_->current();
        if (row && row->source == discovery::TableRow::Source::Added) {
            removeTable({row->host, row->port});
            return true;
        }
    }
    return look::SideWindow::eventFilter(watched, event);
}

void TLobby::log(const QString& line) const {
    // Logging is off unless PELLAMY_LOBBY_LOG names a file, read once per process. The file is
    // opened for each line, and each line is appended with the milliseconds since the epoch in
    // front.
    static const QString path = qEnvironmentVariable("PELLAMY_LOBBY_LOG");
    if (path.isEmpty())
        return;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(
            (QString::number(QDateTime::currentMSecsSinceEpoch()) + ' ' + line + '\n').toUtf8());
}

} // namespace pellamy::lobby
