#include "client/tchat.h"

#include "chat/chat_display.h"
#include "chat/chat_entry.h"
#include "chat/chat_rules.h"
#include "chat/phrase_buttons.h"
#include "chat/shown_text.h"
#include "client/board_keys.h"
#include "client/invitation.h"
#include "client/table_view.h"
#include "look/message_box.h"
#include "net/limits.h"
#include "net/message.h"
#include "net/payload_reader.h"
#include "net/socket_pump.h"
#include "net/tsock.h"
#include "platform/error_report.h"
#include "platform/network_addresses.h"
#include "platform/paths.h"
#include "platform/profile_file.h"
#include "platform/shell.h"

#include <QCloseEvent>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace pellamy::client {

namespace {

constexpr int kTimer1Ms = 1;
// The lobby program that launched a multi-player run listens here.
constexpr const char* kLobbyPort = "9001";
constexpr const char* kHostPort = "7772";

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

Tchat::Tchat(std::vector<std::string> arguments, QWidget* parent, int tileIntervalMs)
    : QMainWindow(parent), arguments_(std::move(arguments)), core_(state_, *this, *this),
      table_(state_, *this, clockRandomSource()), sock_(new net::TSock(this)),
      Sock11_(new net::TSock(this)), remarks_(clockRandomSource()) {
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

    sock_->PortName = kHostPort;
    sock_->OnRead = [this](net::TSock* s, int) {
        net::pumpSocket(*s, reader_, core_.receivedlist());
        if (core_.receivedlist().bytes() > net::limits::kQueuedBytes) {
            // A host that sends far faster than any game does is treated as lost: what
            // it queued is not worth showing, and holding more would only cost memory.
            core_.receivedlist().clear();
            reportProblem("The host sent more than the game can take; its connection is "
                          "closed.");
            s->Close();
        }
        wakeTimer();
    };
    sock_->OnInfo = [this](net::TSock*, net::SocketInfo kind, const std::string& msg) {
        onSockInfo(static_cast<int>(kind), msg);
    };
    Sock11_->PortName = kLobbyPort;

    // While the "Game is full" box waits, the closing waits with it and the timer sleeps.
    Timer1_ = new net::DrainTimer(
        kTimer1Ms, [this] { tick(); },
        [this] { return core_.hasWork() || (connectionLost_ && !fullNoticePending_); }, this);
    // The queue starts with one line of its own, dropped by the first tick.
    wakeTimer();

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

void Tchat::mirror(const std::string& line) {
    static const QString path = qEnvironmentVariable("PELLAMY_CHAT_LOG");
    if (path.isEmpty())
        return;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        file.write(line.data(), static_cast<qint64>(line.size()));
        file.write("\n");
    }
}

void Tchat::setHostPort(std::string port) {
    sock_->PortName = std::move(port);
}

void Tchat::send(const std::string& message) {
    sock_->Send(message);
}

void Tchat::addlinetochat(const std::string& text, Colour colour) {
    // Nothing a host sent starts a line of its own, in the display or in its log.
    const std::string shown = chat::shownText(text);
    mainchat_->addLine(shown, colour);
    mirror(shown);
}

void Tchat::playsound(const std::string& name) {
    if (PlaySounds1->isChecked() && soundPlayer_)
        soundPlayer_(name);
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
    if (heard.play && soundPlayer_)
        soundPlayer_(*heard.play);
    if (heard.line)
        addlinetochat(*heard.line, kBlue);
}

void Tchat::klottalk() {
    if (auto remark =
            chat::klottalk([this](std::string_view seat) { return seatLabel(seat); }, remarks_))
        addlinetochat(*remark, kBlue);
}

void Tchat::keepPhrases(const chat::Phrases& phrases) {
    phrases_->setPhrases(chat::phrasesFrom(phrases));
    platform::ProfileFile(settingsPath()).edit([&](platform::ProfileStore& text) {
        savePhrases(text, phrases);
    });
}

void Tchat::wakeTimer() {
    Timer1_->wake();
}

bool Tchat::timer1Active() const {
    return Timer1_->active();
}

void Tchat::reportProblem(const std::string& text) {
    std::fprintf(stderr, "pellamy: %s\n", text.c_str());
    mirror("Error: " + text);
}

void Tchat::tick() {
    bool handled = false;
    try {
        handled = core_.processsocktimer();
    } catch (const net::ConversionError& e) {
        // A malformed message from the host stops there; it is worth a note in the log,
        // never a box (a broken or hostile host could send thousands).
        reportProblem(std::string("A message from the host was dropped: ") + e.what());
        handled = true;
    } catch (...) {
        afterTick(true);
        throw;
    }
    afterTick(handled);
}

void Tchat::refreshTable() {
    view_->refresh();
    JustWatch1->setChecked(table_.justWatchChecked());
}

void Tchat::afterTick(bool handled) {
    if (handled && !state_.ishost && state_.hostPowers() && !StartGame1->isEnabled()) {
        // Slot 1 at a window-less host: this player starts games and manages the table.
        // Inherited in the middle of a game, the start button waits for its end, as the
        // hosting player's does.
        table_.setStartButtonVisible(!table_.gameRunning());
        StartGame1->setEnabled(true);
        emit hostingStarted();
    }
    if (handled)
        emit tableChanged();
    // The messages that came before the close are shown before the window goes.
    if (connectionLost_ && core_.receivedlist().empty() && !fullNoticePending_) {
        connectionLost_ = false;
        // A guest is told, and may go on to another table; the own table's end is the
        // program's end anyway.
        if (hostGone_ && !state_.ishost) {
            addlinetochat(kHostClosedLine, kBlue);
            QTimer::singleShot(0, this, [this] { hostGone_(); });
        } else {
            close();
        }
    }
}

void Tchat::onSockInfo(int kind, const std::string& msg) {
    if (msg == "Socket Closed") {
        connectionLost_ = true;
        wakeTimer();
        return;
    }
    // A connect that never got through would otherwise leave only the loading line.
    if (kind == static_cast<int>(net::SocketInfo::Error) && !sock_->connected()) {
        addlinetochat(connectFailureLine(sock_->HostName, msg), kBlue);
        const std::string reason = connectFailureReason(msg);
        emit connectFailed(QString::fromStdString(reason.empty() ? msg : reason));
    }
}

bool Tchat::connected() const {
    return sock_->connected();
}

void Tchat::gamefull() {
    fullNoticePending_ = true;
    // Shown once the current message is done, so no window opens inside the queue's tick.
    QTimer::singleShot(0, this, [this] {
        mirror("Game is full");
        look::tell(QMessageBox::Information, "Game is full", this);
        fullNoticePending_ = false;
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

void Tchat::processparams() {
    table_.setStartButtonVisible(false);
    StartGame1->setEnabled(false);
    refreshTable();
    core_.setLoginName({});
    // A solo table seats the player under the name he last played under, else his login.
    LaunchPlan plan = client::processparams(
        arguments_,
        arguments_.empty()
            ? soloPlayerName(
                  loadTableChoice(platform::ProfileFile(settingsPath()).snapshot()).playername,
                  platform::loginName())
            : std::string());
    if (plan.mode == LaunchPlan::Mode::Solo) {
        addlinetochat(kSoloLine, kBlue);
        if (lobbyOffer_)
            lobbyOffer_();
        hostAddress_ = plan.address;
        state_.myname = plan.myname;
        hostpress();
        return;
    }
    addlinetochat(kMultiLine, kBlue);
    state_.myname = plan.myname;
    hostAddress_ = plan.address;
    addressProblem_ = plan.problem;
    if (!plan.port.empty())
        joinPort_ = plan.port;
    if (plan.mode == LaunchPlan::Mode::Idle)
        return;
    if (plan.mode == LaunchPlan::Mode::Host)
        hostpress();
    else
        joinpress();
    openLobbyLink();
}

void Tchat::hostpress() {
    if (hostStarter_)
        hostStarter_();
    core_.setLoginName(net::cleanText(state_.myname) + net::kTerminator);
    state_.ishost = true;
    sock_->HostName = "127.0.0.1";
    sock_->Open();
    table_.setStartButtonVisible(true);
    StartGame1->setEnabled(true);
    refreshTable();
    emit hostingStarted();
}

void Tchat::joinpress() {
    core_.setLoginName(net::cleanText(state_.myname) + net::kTerminator);
    if (!addressProblem_.empty()) {
        // Nothing is looked up or connected for a text that names no table.
        addlinetochat("Could not connect to the host at " + hostAddress_ + ": " + addressProblem_,
                      kBlue);
        table_.setStartButtonVisible(false);
        StartGame1->setEnabled(false);
        refreshTable();
        emit connectFailed(QString::fromStdString(addressProblem_));
        return;
    }
    sock_->HostName = hostAddress_;
    if (!joinPort_.empty())
        sock_->PortName = joinPort_;
    sock_->Open();
    table_.setStartButtonVisible(false);
    StartGame1->setEnabled(false);
    refreshTable();
}

void Tchat::openLobbyLink() {
    Sock11_->HostName = "127.0.0.1";
    Sock11_->Open();
}

void Tchat::sendit() {
    chat::SendOutcome out = chat::sendit(mychat_->text().toStdString(), state_.loggedin,
                                         state_.myseat, textColour_, actionColour_);
    if (out.message)
        send(*out.message);
    if (out.clearBox)
        mychat_->clear();
}

QString Tchat::settingsPath() {
    return QDir(platform::Paths::dataDir()).filePath(kSettingsFile);
}

Bounds Tchat::placement() const {
    return {pos().x(), pos().y(), width(), height()};
}

void Tchat::applyPlacement(const Bounds& b) {
    move(b.left, b.top);
    resize(b.width, b.height);
}

void Tchat::loadinifile() {
    platform::ProfileText file = platform::ProfileFile(settingsPath()).snapshot();
    if (marksGet_)
        settings_.values().playtoscore = marksGet_();
    const SettingsValues& v = settings_.load(file);
    // The stored placement, kept on the screen it names (or the main one): a file written
    // for another screen, or by hand, never puts the window out of reach or beyond it.
    const QRect wanted(v.bounds.left, v.bounds.top, v.bounds.width, v.bounds.height);
    const QScreen* on = QGuiApplication::screenAt(wanted.center());
    if (!on)
        on = QGuiApplication::primaryScreen();
    if (on) {
        const QRect area = on->availableGeometry();
        applyPlacement(
            keptOnScreen(v.bounds, {area.left(), area.top(), area.width(), area.height()}));
    } else {
        applyPlacement(v.bounds);
    }
    // What the window shows after the minimum size applied is what counts as unmoved.
    remembered_ = placement();
    mainchat_->setTextSize(v.textsize);
    for (QAction* a : {N8, N10, N12, N14})
        if (a->text() == QString::number(v.textsize))
            a->setChecked(true);
    textColour_ = v.textcolor;
    QPalette p = mychat_->palette();
    p.setColor(QPalette::Text, chat::toQColor(textColour_));
    mychat_->setPalette(p);
    actionColour_ = v.actioncolor;
    phrases_->setPhrases(chat::phrasesFrom(v.phrases));
    if (marksSet_)
        marksSet_(v.playtoscore);
    PlaySounds1->setChecked(v.playsounds);
    PlayChatterSounds1->setChecked(v.chattersounds);
    emit settingsLoaded();

    static const QString shot = qEnvironmentVariable("PELLAMY_SCREENSHOT");
    if (!shot.isEmpty())
        QTimer::singleShot(700, this, [this] { grab().save(shot); });
}

void Tchat::syncSettings() {
    SettingsValues& v = settings_.values();
    v.textsize = mainchat_->textSize();
    v.textcolor = textColour_;
    v.actioncolor = actionColour_;
    if (marksGet_)
        v.playtoscore = marksGet_();
    v.playsounds = PlaySounds1->isChecked();
    v.chattersounds = PlayChatterSounds1->isChecked();
}

void Tchat::saveinifile() {
    syncSettings();
    SettingsValues& v = settings_.values();
    v.bounds = placement();
    platform::ProfileFile(settingsPath()).edit([this](platform::ProfileStore& text) {
        settings_.save(text);
    });
    if (settings_.loaded())
        remembered_ = v.bounds;
}

void Tchat::toggledOption(SettingKey key) {
    settings_.changed(key);
    platform::guarded([this] { saveinifile(); });
}

void Tchat::chooseTextColour() {
    QColor chosen = QColorDialog::getColor(chat::toQColor(textColour_), this, tr("Text Color"));
    if (!chosen.isValid())
        return;
    textColour_ = chat::fromQColor(chosen);
    QPalette p = mychat_->palette();
    p.setColor(QPalette::Text, chosen);
    mychat_->setPalette(p);
    toggledOption(SettingKey::Textcolor);
}

void Tchat::chooseActionColour() {
    QColor chosen = QColorDialog::getColor(chat::toQColor(actionColour_), this, tr("Action Color"));
    // A cancelled chooser changes nothing, and writes nothing over the stored colour.
    if (!chosen.isValid())
        return;
    actionColour_ = chat::fromQColor(chosen);
    toggledOption(SettingKey::Actioncolor);
}

void Tchat::setTextSize(int points) {
    mainchat_->setTextSize(points);
    toggledOption(SettingKey::Textsize);
}

void Tchat::resetScreenLocation() {
    applyPlacement(kDefaultBounds);
}

void Tchat::quickInstructions() {
    for (std::string_view line : chat::kQuickInstructions)
        addlinetochat(std::string(line), kBlue);
}

void Tchat::exitClick() {
    if (!exitCheck_ || exitCheck_())
        close();
}

void Tchat::closeEvent(QCloseEvent* event) {
    // The title bar's close is the player's "Exit"; the program's own closes ask nothing.
    if (event->spontaneous() && exitCheck_ && !exitCheck_()) {
        event->ignore();
        return;
    }
    const QRect work = screen() ? screen()->availableGeometry() : QRect(0, 0, 1 << 16, 1 << 16);
    if (auto save = placementToSave(placement(), remembered_, work.width(), work.height())) {
        syncSettings();
        settings_.values().bounds = *save;
        settings_.changed(SettingKey::Placement);
        platform::guarded([&] {
            platform::ProfileFile(settingsPath()).edit([this](platform::ProfileStore& text) {
                settings_.save(text);
            });
        });
        remembered_ = *save;
    }
    event->accept();
}

} // namespace pellamy::client
