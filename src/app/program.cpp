#include "app/program.h"

#include "app/error_box.h"
#include "app/table_choice.h"
#include "app/test_hooks.h"
#include "chat/colour_text.h"
#include "chat/phrase_buttons.h"
#include "client/settings.h"
#include "client/table_view.h"
#include "look/message_box.h"
#include "net/tsock.h"
#include "platform/assets.h"
#include "platform/fonts.h"
#include "platform/network_addresses.h"
#include "platform/single_instance.h"
#include "platform/termination_signals.h"
#include "windows/side_window_rules.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <array>
#include <cstdio>

namespace pellamy::app {

namespace {

std::array<std::string, 6> seatCaptions(const client::ClientState& state) {
    std::array<std::string, 6> captions;
    for (std::size_t seat = 1; seat <= captions.size(); ++seat)
        captions[seat - 1] = state.seats[seat].name;
    return captions;
}

void showWindow(QWidget& window) {
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace

void Program::prepareApplication() {
    // The name only, not a display name: with one set, the desktop's title bars would add
    // " — Pellamy" to every caption ("Pellamy - Help File — Pellamy").
    QApplication::setApplicationName("Pellamy");
    platform::initAssets();
    platform::installFonts();
}

Program::Program(ProgramOptions options)
    : options_(std::move(options)),
      chat_(options_.arguments, chatHooks(), nullptr, options_.tileIntervalMs),
      tallyLink_(chat_.state(), tally_.records()), server_(options_.hostPort, options_.hostTimings),
      playtoscore_(windows::kDefaultMarks) {
    if (options_.processHooks)
        marker_ = std::make_unique<platform::NamedMarker>();
    installErrorSink();

    // The tally is read when the program starts and written when it ends.
    if (auto damaged = tally_.load())
        platform::reportUnhandled(damaged->toStdString());
    chat_.table().setTally(&tallyLink_);

    wire();

    if (options_.processHooks) {
        // A desktop logout or Ctrl+C closes the window as "Exit" does, keeping the settings.
        termination_ = std::make_unique<platform::TerminationSignals>();
        QObject::connect(termination_.get(), &platform::TerminationSignals::terminationRequested,
                         &chat_, [this] { chat_.close(); });
    }
}

Program::~Program() {
    finish();
    platform::setErrorSink(std::move(previousSink_));
}

void Program::installErrorSink() {
    // An error that escapes a handler is shown once that handler has returned, so no
    // dialog ever runs inside a socket or timer event.
    errorBox_ = std::make_unique<ErrorBox>(&chat_);
    previousSink_ = platform::setErrorSink([box = errorBox_.get()](const std::string& text) {
        appendToChatLog("Error: " + text);
        std::fprintf(stderr, "pellamy: %s\n", text.c_str());
        box->report(QString::fromStdString(text));
    });
}

client::TchatHooks Program::chatHooks() {
    client::TchatHooks hooks;
    // The own client reaches the host on the port it actually got.
    hooks.startHost = [this] {
        try {
            server_.listen();
        } catch (const net::ESockException& e) {
            // The box names the failure; the chat then says what it likely means and what
            // to do, and keeps saying it once the box is gone.
            QTimer::singleShot(0, &chat_, [this, port = options_.hostPort, error = e.error()] {
                chat_.addlinetochat(client::hostFailureLine(port, error), chat::kBlue);
            });
            throw;
        }
        hostedPort_ = server_.listeningPort();
        // The router is asked only now that the port is really open.
        if (rememberedChoice().openrouterport)
            router_.open(hostedPort_);
        announceTable();
        return hostedPort_;
    };
    hooks.playSound = [this](const std::string& name) {
        sounds_.play(QString::fromStdString(name));
    };
    hooks.marks = [this] { return marksChosen(); };
    hooks.setMarks = [this](int marks) {
        if (gamestart_) {
            gamestart_->setPlaytoscore(marks);
        } else {
            playtoscore_ = windows::clampMarks(marks);
            showOptionsMarks(playtoscore_);
        }
    };
    // A solo start offers the lobby.
    hooks.offerLobby = [this] { download().showOverGame(); };
    // Leaving the own table ends it for everybody at it: the player is asked first.
    hooks.mayExit = [this] {
        const host::TableSummary table = server_.tableSummary();
        if (!chat_.state().ishost || table.seated + table.spectators <= 1)
            return true;
        return look::askYesNo("Other players are at your table. Leaving closes it for them. "
                              "Exit anyway?",
                              &chat_);
    };
    // A guest whose host went is offered the way to another table, or to host his own.
    hooks.hostGone = [this] {
        if (!tableSwitch_) {
            chat_.close();
            return;
        }
        showConnect(QString::fromUtf8(client::kHostClosedLine));
    };
    hooks.log = appendToChatLog;
    return hooks;
}

void Program::wire() {
    saveScreenshotsOf(chat_);
    showOptionsMarks(marksChosen());
    // "Expert Vodu" sets the strength of this instance's own host directly: nothing about
    // it goes over the wire.
    QObject::connect(&chat_, &client::Tchat::hostingStarted, &chat_, [this] {
        hosting_ = true;
        if (gamestart_) {
            gamestart_->setExpertShown(true);
            gamestart_->setOpenRouterPort(rememberedChoice().openrouterport);
            gamestart_->setRouterShown(true);
        }
        if (spylist_)
            spylist_->setRemoveEnabled(true);
    });
    QObject::connect(&router_, &platform::RouterPort::statusChanged, &chat_,
                     [this] { showRouterStatus(); });
    QObject::connect(&chat_, &client::Tchat::settingsLoaded, &chat_, [this] {
        expertbot_ = chat_.settings().values().expertbot;
        if (gamestart_)
            gamestart_->setExpertbot(expertbot_);
        server_.setExpert(expertbot_);
    });
    QObject::connect(chat_.tableView(), &client::TableView::gameOptionsRequested, &chat_, [this] {
        gamestart().show();
        gamestart().raise();
    });
    QObject::connect(&chat_, &client::Tchat::tableChanged, &chat_, [this] {
        if (spylist_)
            spylist_->setEntries(chat_.state().spylist);
    });
    // The tally window shows every count as it happens, open or not; one not built yet
    // reads the counts when it is.
    tallyLink_.setChanged([this](bool gameFinished) {
        if (!tallylist_)
            return;
        if (gameFinished)
            tallylist_->loadchecklist(seatCaptions(chat_.state()), chat_.state().myseat);
        tallylist_->refresh();
    });
    chat_.viewMenu()
        ->addAction(QObject::tr("View Tally"), &chat_, [this] { viewTally(); })
        ->setObjectName("ViewTally1");
    chat_.viewMenu()->addAction(QObject::tr("Spy List"), &chat_, [this] {
        spylist().show();
        spylist().raise();
    });

    QAction* phraseList = chat_.viewMenu()->addAction(QObject::tr("Phrase List"), &chat_, [this] {
        phrases().open(chat_.phraseButtons()->phrases());
    });
    phraseList->setObjectName("PhraseList1");

    // Into a multi-player game from the window: hosting, joining, invitation links.
    QMenu* file = chat_.fileMenu();
    QAction* exit = file->findChild<QAction*>("Exit1");
    auto* hostOrJoin = new QAction(QObject::tr("Host or Join a Table..."), file);
    hostOrJoin->setObjectName("HostOrJoin1");
    QObject::connect(hostOrJoin, &QAction::triggered, &chat_, [this] { showConnect(); });
    file->insertAction(exit, hostOrJoin);
    file->insertSeparator(exit);
    // A table that cannot be reached: the chat says why, and the window offers itself again.
    QObject::connect(&chat_, &client::Tchat::connectFailed, &chat_, [this](QString reason) {
        if (!tableSwitch_)
            return;
        if (reason.endsWith('.'))
            reason.chop(1);
        showConnect(QString("Could not connect to the table at %1: %2. Check "
                            "the address, or ask the host whether the table "
                            "is open.")
                        .arg(QString::fromStdString(chat_.hostAddress()), reason));
    });

    QMenu* help = chat_.helpMenu();
    auto* content = new QAction(QObject::tr("Content"), help);
    content->setObjectName("Content1");
    content->setShortcut(QKeySequence(Qt::Key_F1));
    QObject::connect(content, &QAction::triggered, &chat_, [this] { showWindow(this->help()); });
    help->insertAction(help->actions().value(0), content);
    help->addAction(QObject::tr("About"), &chat_, [this] { showWindow(about()); })
        ->setObjectName("About1");
    // The brand banner below the board opens the about window's link.
    QObject::connect(chat_.tableView(), &client::TableView::brandClicked, &chat_,
                     [this] { about().URLClick(); });
}

windows::Ttallylist& Program::tallylist() {
    if (!tallylist_) {
        tallylist_ = std::make_unique<windows::Ttallylist>(tally_.records(), &chat_);
        tallylist_->refresh();
    }
    return *tallylist_;
}

windows::Tabout& Program::about() {
    if (!about_)
        about_ = std::make_unique<windows::Tabout>(&chat_);
    return *about_;
}

// Before the first game the board tells the marks the options would start one with.
void Program::showOptionsMarks(int marks) {
    chat_.table().setOptionsMarks(marks);
    chat_.tableView()->refresh();
}

int Program::marksChosen() const {
    return gamestart_ ? gamestart_->playtoscore() : playtoscore_;
}

windows::Tgamestart& Program::gamestart() {
    if (!gamestart_) {
        gamestart_ = std::make_unique<windows::Tgamestart>(chat_.state(), chat_.output(), &chat_);
        gamestart_->setPlaytoscore(playtoscore_);
        gamestart_->setExpertbot(expertbot_);
        QObject::connect(gamestart_.get(), &windows::Tgamestart::playtoscoreChanged, &chat_,
                         [this](int marks) { showOptionsMarks(marks); });
        if (hosting_) {
            gamestart_->setExpertShown(true);
            gamestart_->setOpenRouterPort(rememberedChoice().openrouterport);
            gamestart_->setRouterShown(true);
        }
        QObject::connect(gamestart_.get(), &windows::Tgamestart::openRouterPortChosen, &chat_,
                         [this](bool on) { chooseOpenRouterPort(on); });
        QObject::connect(gamestart_.get(), &windows::Tgamestart::expertbotChosen, &chat_,
                         [this](bool on) {
                             expertbot_ = on;
                             server_.setExpert(on);
                             chat_.settings().values().expertbot = on;
                             chat_.optionChanged(client::SettingKey::Expertbot);
                         });
    }
    return *gamestart_;
}

windows::Thelp& Program::help() {
    if (!help_) {
        help_ = std::make_unique<windows::Thelp>(&chat_);
        QObject::connect(help_.get(), &windows::Thelp::aboutRequested, &chat_,
                         [this] { showWindow(about()); });
    }
    return *help_;
}

windows::Tspylist& Program::spylist() {
    if (!spylist_) {
        spylist_ = std::make_unique<windows::Tspylist>(&chat_);
        spylist_->setKicking([this](int seat) { chat_.table().kicking(seat); });
        spylist_->setEntries(chat_.state().spylist);
        if (hosting_)
            spylist_->setRemoveEnabled(true);
    }
    return *spylist_;
}

windows::Tphrases& Program::phrases() {
    if (!phrases_) {
        phrases_ = std::make_unique<windows::Tphrases>(&chat_);
        QObject::connect(phrases_.get(), &windows::Tphrases::done, &chat_,
                         [this](const chat::Phrases& kept) {
                             platform::guarded([&] { chat_.keepPhrases(kept); });
                         });
    }
    return *phrases_;
}

windows::Tdownload& Program::download() {
    if (!download_) {
        download_ = std::make_unique<windows::Tdownload>(&chat_);
        // Leaving for the lobby or its installer is "Exit".
        download_->setExitCommand([this] { chat_.close(); });
    }
    return *download_;
}

windows::Tconnect& Program::connectWindow() {
    if (!connect_) {
        connect_ = std::make_unique<windows::Tconnect>(&chat_);
        QObject::connect(connect_.get(), &windows::Tconnect::hostChosen, &chat_,
                         [this](const QString& n) {
                             const std::string name = n.toStdString();
                             rememberChoice(name);
                             leaveFor({name, "127.0.0.1", "true"});
                         });
        QObject::connect(connect_.get(), &windows::Tconnect::joinChosen, &chat_,
                         [this](const QString& n, const QString& a) {
                             const std::string name = n.toStdString();
                             const std::string address = a.toStdString();
                             rememberChoice(name, address);
                             leaveFor({name, address, "join"});
                         });
        // "Let players from the internet join": one choice, offered in both windows.
        QObject::connect(connect_.get(), &windows::Tconnect::openRouterPortChosen, &chat_,
                         [this](bool on) { chooseOpenRouterPort(on); });
    }
    return *connect_;
}

bool Program::built(const char* window) const {
    const QObject* const windows[] = {tallylist_.get(), about_.get(),   gamestart_.get(),
                                      help_.get(),      phrases_.get(), spylist_.get(),
                                      download_.get(),  connect_.get()};
    for (const QObject* w : windows)
        if (w && w->objectName() == QLatin1String(window))
            return true;
    return false;
}

bool Program::downloading() const {
    return download_ && download_->HttpCli1().busy();
}

void Program::announceTable() {
    // A solo game is nobody else's business.
    if (client::processparams(options_.arguments, {}).mode != client::LaunchPlan::Mode::Host)
        return;
    announcement_ = std::make_unique<discovery::TableAnnouncement>(
        QString::fromStdString(chat_.state().myname), hostedPort_);
    QObject::connect(announcement_.get(), &discovery::TableAnnouncement::notice,
                     [](const QString& line) {
                         std::fprintf(stderr, "pellamy: %s\n", line.toLocal8Bit().constData());
                     });
    QObject::connect(&server_, &host::TServer::tableChanged, announcement_.get(),
                     [this] { announcement_->setStatus(tableStatus()); });
    announcement_->start(tableStatus());
}

discovery::TableStatus Program::tableStatus() {
    const host::TableSummary summary = server_.tableSummary();
    discovery::TableStatus status;
    status.version = host::kVersion;
    status.seated = summary.seated;
    status.spectators = summary.spectators;
    status.gameOn = summary.gameOn;
    // Between games, the marks the host has chosen for the next one.
    status.marks = summary.gameOn ? summary.markstowin : marksChosen();
    status.full = summary.full;
    return status;
}

void Program::viewTally() {
    windows::Ttallylist& window = tallylist();
    window.loadchecklist(seatCaptions(chat_.state()), chat_.state().myseat);
    window.show();
    window.raise();
}

void Program::showConnect(const QString& problem) {
    windows::Tconnect& window = connectWindow();
    // An open window keeps what the player has typed into it.
    if (window.isVisible()) {
        if (!problem.isEmpty())
            window.setProblem(problem);
        showWindow(window);
        return;
    }
    const client::TableChoice choice = rememberedChoice();
    const std::string name = choice.playername.empty()
                                 ? client::playerNameFrom(platform::loginName())
                                 : choice.playername;
    QStringList addresses;
    for (const std::string& address : choice.lastaddresses)
        addresses << QString::fromStdString(address);
    window.setChoice(QString::fromStdString(name), addresses);
    window.setOpenRouterPort(choice.openrouterport);
    window.setProblem(problem);
    showRouterStatus();
    // The links to the own table, with the machine's addresses as they are now.
    std::vector<std::string> links;
    if (hostedPort_ != 0)
        for (const std::string& address : platform::networkAddresses())
            links.push_back(client::invitationLink({address, hostedPort_}));
    window.setInvitations(
        links, hostedPort_ != 0 ? client::invitationLink({"127.0.0.1", hostedPort_}) : "");
    showWindow(window);
}

bool Program::atTable() {
    return chat_.state().ishost || chat_.connected();
}

void Program::leaveFor(std::vector<std::string> arguments) {
    if (!tableSwitch_)
        return;
    if (chat_.table().gameRunning() &&
        !look::askYesNo("A game is being played at this table. Leave it?", &connectWindow()))
        return;
    if (connect_)
        connect_->hide();
    tableSwitch_(std::move(arguments));
}

void Program::openInvitation(const QString& link) {
    if (!tableSwitch_)
        return;
    const client::AddressReading reading = client::readInvitation(link.toStdString());
    if (!reading.address) {
        refuseLink(link, reading.problem, &chat_);
        return;
    }
    if (atTable()) {
        if (!look::askYesNo("Leave this table and join the table at " +
                                QString::fromStdString(client::addressText(*reading.address)) + "?",
                            &chat_))
            return;
    }
    if (std::optional<std::vector<std::string>> arguments =
            joinArguments(*reading.address, &chat_)) {
        if (connect_)
            connect_->hide();
        tableSwitch_(std::move(*arguments));
    }
}

void Program::start() {
    chat_.show();
}

void Program::chooseOpenRouterPort(bool on) {
    rememberOpenRouterPort(on);
    if (connect_)
        connect_->setOpenRouterPort(on);
    if (gamestart_)
        gamestart_->setOpenRouterPort(on);
    if (hostedPort_ == 0)
        return; // asked when the table opens
    if (on)
        router_.open(hostedPort_);
    else
        router_.close();
}

void Program::showRouterStatus() {
    if (!connect_)
        return; // the window asks when it is first shown
    const platform::RouterStatus& status = router_.status();
    QString link;
    if (status.state == platform::RouterState::Open)
        link = QString::fromStdString(
            client::invitationLink({status.publicAddress, status.publicPort}));
    connect_->setRouterStatus(
        QString::fromStdString(platform::routerStatusText(status, router_.port())), link);
}

void Program::finish() {
    if (finished_)
        return;
    finished_ = true;
    // The router forwards nothing more to a table that is closing.
    router_.close();
    // The table is withdrawn from the network before it closes.
    announcement_.reset();
    // Every client at the table learns at once that the host is gone.
    server_.closeAll();
    if (auto failed = tally_.save())
        platform::reportUnhandled(failed->toStdString());
}

} // namespace pellamy::app
