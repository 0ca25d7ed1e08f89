#include "client/tchat.h"

#include "chat/chat_display.h"
#include "chat/chat_entry.h"
#include "chat/chat_rules.h"
#include "chat/phrase_buttons.h"
#include "chat/shown_text.h"
#include "client/board_keys.h"
#include "client/host_connection.h"
#include "client/invitation.h"
#include "client/table_view.h"
#include "look/message_box.h"
#include "platform/error_report.h"
#include "platform/paths.h"
#include "platform/profile_file.h"
#include "platform/shell.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QResizeEvent>
#include <QTimer>

#include <cstdio>

namespace pellamy::client {

namespace {

// Tells whenever the watched widget has changed its size.
class ResizeWatch : public QObject {
public:
    ResizeWatch(QWidget* watched, std::function<void(QSize)> resized)
        : QObject(watched), resized_(std::move(resized)) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            resized_(static_cast<QResizeEvent*>(event)->size());
        return false;
    }

private:
    std::function<void(QSize)> resized_;
};

} // namespace

Tchat::Tchat(std::vector<std::string> arguments, TchatHooks hooks, QWidget* parent,
             int tileIntervalMs)
    : QMainWindow(parent), arguments_(std::move(arguments)), hooks_(std::move(hooks)),
      core_(state_, *this, *this), table_(state_, *this, clockRandomSource()),
      connection_(new HostConnection(
          core_, [this](const std::string& text) { reportProblem(text); }, this)),
      remarks_(clockRandomSource()) {
    setObjectName("chat");
    setWindowTitle("Pellamy");

    auto* central = new QWidget(this);
    central->setMinimumSize(kBoardWidth + 15, kBoardHeight + 12);
    central->setAutoFillBackground(true);
    QPalette frame = central->palette();
    frame.setColor(QPalette::Window, QColor(0x3E, 0x27, 0x14));
    central->setPalette(frame);
    setCentralWidget(central);

    panel_board = new QWidget(central);
    panel_board->setObjectName("panel_board");
    panel_board->setGeometry(0, 0, kBoardWidth, kBoardHeight);
    table_.registerHandlers(core_.dispatcher());
    view_ = new TableView(panel_board, table_, tileIntervalMs);

    mainchat_ = new chat::ChatDisplay(panel_board);
    mainchat_->setGeometry(27, 301, 667, 175);
    mychat_ = new chat::ChatEntry(panel_board);
    mychat_->setGeometry(27, 478, 667, 22);
    connect(mychat_, &chat::ChatEntry::sendRequested, this,
            [this] { platform::guarded([this] { sendit(); }); });
    new BoardKeys(panel_board, mychat_, table_, *view_);
    // An invitation is the program's own business; any other link goes to the desktop.
    connect(mainchat_, &chat::ChatDisplay::linkActivated, this, [this](const QString& link) {
        if (isInvitation(link.toStdString()))
            emit invitationActivated(link);
        else if (!platform::Shell::open(link))
            look::showAddressToCopy(link, this);
    });
    phrases_ = new chat::PhraseButtons(panel_board, QPoint(1, 301));
    // The board fills the client area: the chat takes what the board's design size
    // leaves over, out to the right and bottom edges, and the sound button stays beside
    // the entry box.
    new ResizeWatch(central, [this](QSize area) {
        panel_board->setGeometry(QRect(QPoint(0, 0), area));
        const int chatWidth = area.width() - 35;
        mainchat_->setGeometry(27, 301, chatWidth, area.height() - 327);
        mychat_->setGeometry(27, area.height() - 24, chatWidth, 22);
        phrases_->button(chat::kPhraseButtons)->move(1, area.height() - 21);
    });
    connect(phrases_, &chat::PhraseButtons::phraseClicked, this,
            [this](int n) { platform::guarded([this, n] { phraseClick(n); }); });
    connect(phrases_, &chat::PhraseButtons::soundChosen, this,
            [this](int number) { platform::guarded([this, number] { soundChosen(number); }); });
    core_.dispatcher().on("CMD_playasound", [this](const std::string& p) { playasound(p); });
    core_.setKlottalk([this] { klottalk(); });

    buildMenus();
    connect(this, &Tchat::tableChanged, this, &Tchat::refreshTable);

    connect(connection_, &HostConnection::ticked, this, &Tchat::afterTick);
    connect(connection_, &HostConnection::connectFailed, this, &Tchat::onConnectFailed);

    resize(kDefaultBounds.width, kDefaultBounds.height);
    move(kDefaultBounds.left, kDefaultBounds.top);
}

Tchat::~Tchat() = default;

void Tchat::buildMenus() {
    fileMenu_ = menuBar()->addMenu(tr("&File"));
    StartGame1 = fileMenu_->addAction(tr("Start Game"), view_, &TableView::button_startClick);
    StartGame1->setObjectName("StartGame1");
    StartGame1->setEnabled(false);
    Exit1 = fileMenu_->addAction(tr("Exit"), this, &Tchat::exitClick);
    Exit1->setObjectName("Exit1");

    optionsMenu_ = menuBar()->addMenu(tr("&Options"));
    PlaySounds1 = optionsMenu_->addAction(tr("Play Sounds"));
    PlaySounds1->setObjectName("PlaySounds1");
    PlaySounds1->setCheckable(true);
    PlaySounds1->setChecked(true);
    connect(PlaySounds1, &QAction::triggered, this,
            [this] { toggledOption(SettingKey::Playsounds); });
    PlayChatterSounds1 = optionsMenu_->addAction(tr("Play Chatter Sounds"));
    PlayChatterSounds1->setObjectName("PlayChatterSounds1");
    PlayChatterSounds1->setCheckable(true);
    PlayChatterSounds1->setChecked(false);
    connect(PlayChatterSounds1, &QAction::triggered, this,
            [this] { toggledOption(SettingKey::ChatterSounds); });
    optionsMenu_->addSeparator();
    TextColor1 = optionsMenu_->addAction(tr("Text Color"), this, &Tchat::chooseTextColour);
    TextColor1->setObjectName("TextColor1");
    ActionColor1 = optionsMenu_->addAction(tr("Action Color"), this, &Tchat::chooseActionColour);
    ActionColor1->setObjectName("ActionColor1");

    QMenu* sizes = optionsMenu_->addMenu(tr("Text Size"));
    auto addSize = [this, sizes](int points) {
        QAction* a = sizes->addAction(QString::number(points));
        a->setObjectName(QString("N%1").arg(points));
        a->setCheckable(true);
        // Choosing a size does not move the check mark; only loading the settings does.
        connect(a, &QAction::triggered, this, [this, a, points](bool checked) {
            a->setChecked(!checked);
            setTextSize(points);
        });
        return a;
    };
    N8 = addSize(8);
    N10 = addSize(10);
    N12 = addSize(12);
    N14 = addSize(14);

    optionsMenu_->addAction(mainchat_->scrollOffAction());
    optionsMenu_->addSeparator();
    ResetScreenLocation1 =
        optionsMenu_->addAction(tr("Reset Screen Location"), this, &Tchat::resetScreenLocation);
    ResetScreenLocation1->setObjectName("ResetScreenLocation1");
    optionsMenu_->addSeparator();
    JustWatch1 = optionsMenu_->addAction(tr("Just Watch"));
    JustWatch1->setObjectName("JustWatch1");
    JustWatch1->setCheckable(true);
    // The check mark follows the host's answer, not the click.
    connect(JustWatch1, &QAction::triggered, this, [this] {
        JustWatch1->setChecked(table_.justWatchChecked());
        platform::guarded([this] { table_.JustWatch1Click(); });
    });

    helpMenu_ = menuBar()->addMenu(tr("&Help"));
    QuickInstructions1 =
        helpMenu_->addAction(tr("Quick Instructions"), this, &Tchat::quickInstructions);
    QuickInstructions1->setObjectName("QuickInstructions1");
    QuickInstructions1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
}

QMenu* Tchat::viewMenu() {
    if (!viewMenu_) {
        viewMenu_ = new QMenu(tr("&View"), this);
        menuBar()->insertMenu(helpMenu_->menuAction(), viewMenu_);
    }
    return viewMenu_;
}

void Tchat::setHostPort(std::string port) {
    connection_->setPort(std::move(port));
}

void Tchat::send(const std::string& message) {
    connection_->send(message);
}

void Tchat::addlinetochat(const std::string& text, Colour colour) {
    // Nothing a host sent starts a line of its own, in the display or in its log.
    const std::string shown = chat::shownText(text);
    mainchat_->addLine(shown, colour);
    if (hooks_.log)
        hooks_.log(shown);
}

void Tchat::playsound(GameSound sound) {
    if (PlaySounds1->isChecked() && hooks_.playSound)
        hooks_.playSound(soundName(sound));
}

std::optional<std::string> Tchat::seatLabel(std::string_view seat) const {
    // Only "1" to "6" name a seat's label.
    if (seat.size() != 1 || seat[0] < '1' || seat[0] > '6')
        return std::nullopt;
    return state_.seats[static_cast<std::size_t>(seat[0] - '0')].name;
}

void Tchat::phraseClick(int n) {
    const std::string phrase = phrases_->phrases()[static_cast<std::size_t>(n - 1)];
    if (auto message = chat::phraseClick(core_.allowance(), phrase, state_.myseat, actionColour_)) {
        // Timer1 gives the allowance back, so it wakes before the send can fail.
        wakeTimer();
        send(*message);
    }
}

void Tchat::soundChosen(int number) {
    if (auto message = chat::soundMenuMessage(number, state_.loggedin, state_.myseat))
        send(*message);
}

void Tchat::playasound(const std::string& payload) {
    chat::ChatterSound heard =
        chat::playasound(payload, PlayChatterSounds1->isChecked(),
                         [this](std::string_view seat) { return seatLabel(seat); });
    // "Play Sounds" holds back only the game sounds.
    if (heard.play && hooks_.playSound)
        hooks_.playSound(*heard.play);
    if (heard.line)
        addlinetochat(*heard.line, kBlue);
}

void Tchat::klottalk() {
    if (auto remark =
            chat::klottalk([this](std::string_view seat) { return seatLabel(seat); }, remarks_))
        addlinetochat(*remark, kBlue);
}

void Tchat::wakeTimer() {
    connection_->wake();
}

bool Tchat::timer1Active() const {
    return connection_->timerActive();
}

bool Tchat::connectionLost() const {
    return connection_->lost();
}

bool Tchat::connected() const {
    return connection_->connected();
}

void Tchat::reportProblem(const std::string& text) {
    std::fprintf(stderr, "pellamy: %s\n", text.c_str());
    if (hooks_.log)
        hooks_.log("Error: " + text);
}

void Tchat::refreshTable() {
    view_->refresh();
    JustWatch1->setChecked(table_.justWatchChecked());
}

void Tchat::afterTick(bool handled) {
    const TickOutcome next =
        client::afterTick(state_, handled, StartGame1->isEnabled(), connection_->lost(),
                          core_.receivedlist().empty(), connection_->closeHeld());
    if (next.giveHostControls) {
        // Inherited in the middle of a game, the start button waits for its end, as the
        // hosting player's does.
        table_.setStartButtonVisible(!table_.gameRunning());
        StartGame1->setEnabled(true);
        emit hostingStarted();
    }
    if (next.redraw)
        emit tableChanged();
    if (next.close) {
        connection_->forgetLoss();
        // A guest is told, and may go on to another table; the own table's end is the
        // program's end anyway.
        if (hooks_.hostGone && !state_.ishost) {
            addlinetochat(kHostClosedLine, kBlue);
            QTimer::singleShot(0, this, [this] { hooks_.hostGone(); });
        } else {
            close();
        }
    }
}

void Tchat::onConnectFailed(const std::string& report) {
    // A connect that never got through would otherwise leave only the loading line.
    addlinetochat(connectFailureLine(connection_->address(), report), kBlue);
    const std::string reason = connectFailureReason(report);
    emit connectFailed(QString::fromStdString(reason.empty() ? report : reason));
}

void Tchat::gamefull() {
    // While the "Game is full" box waits, the closing waits with it and the timer sleeps.
    connection_->holdClose(true);
    // Shown once the current message is done, so no window opens inside the queue's tick.
    QTimer::singleShot(0, this, [this] {
        if (hooks_.log)
            hooks_.log("Game is full");
        look::tell(QMessageBox::Information, "Game is full", this);
        connection_->holdClose(false);
        close();
    });
}

void Tchat::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (launched_)
        return;
    launched_ = true;
    // Until the settings are read, the window's first placement counts as remembered, so
    // an untouched window saves nothing over what the file holds.
    remembered_ = placement();
    QTimer::singleShot(0, this, [this] { platform::guarded([this] { processparams(); }); });
}

void Tchat::sendit() {
    chat::SendOutcome out = chat::sendit(mychat_->text().toStdString(), state_.loggedin,
                                         state_.myseat, textColour_, actionColour_);
    if (out.message)
        send(*out.message);
    if (out.clearBox)
        mychat_->clear();
}

void Tchat::quickInstructions() {
    for (std::string_view line : chat::kQuickInstructions)
        addlinetochat(std::string(line), kBlue);
}

void Tchat::exitClick() {
    if (!hooks_.mayExit || hooks_.mayExit())
        close();
}

void Tchat::closeEvent(QCloseEvent* event) {
    // The title bar's close is the player's "Exit"; the program's own closes ask nothing.
    if (event->spontaneous() && hooks_.mayExit && !hooks_.mayExit()) {
        event->ignore();
        return;
    }
    savePlacementOnClose();
    event->accept();
}

} // namespace pellamy::client
