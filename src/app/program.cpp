#include "app/program.h"

#include "app/error_box.h"
#include "app/table_choice.h"
#include "chat/colour_text.h"
#include "chat/phrase_buttons.h"
#include "client/settings.h"
#include "client/table_view.h"
#include "net/tsock.h"
#include "platform/assets.h"
#include "platform/fonts.h"
#include "platform/network_addresses.h"
#include "platform/single_instance.h"
#include "platform/termination_signals.h"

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
    : options_(std::move(options)), chat_(options_.arguments, nullptr, options_.tileIntervalMs),
      tallyLink_(chat_.state(), tally_.records()), tallylist_(tally_.records(), &chat_),
      about_(&chat_), gamestart_(chat_.state(), chat_.output(), &chat_), help_(&chat_),
      phrases_(&chat_), server_(options_.hostPort, options_.hostTimings), spylist_(&chat_),
      download_(&chat_), connect_(&chat_) {
    if (options_.processHooks)
        marker_ = std::make_unique<platform::NamedMarker>();
    installErrorSink();

    // The tally is read when the program starts and written when it ends.
    if (auto damaged = tally_.load())
        platform::reportUnhandled(damaged->toStdString());
    tallylist_.refresh();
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
        client::Tchat::mirror("Error: " + text);
        std::fprintf(stderr, "pellamy: %s\n", text.c_str());
        box->report(QString::fromStdString(text));
    });
}

void Program::wire() {
    // The own client reaches the host on the port it actually got.
    chat_.setHostStarter([this] {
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
        chat_.setHostPort(std::to_string(hostedPort_));
        // The router is asked only now that the port is really open.
        if (rememberedChoice().openrouterport)
            router_.open(hostedPort_);
        announceTable();
    });
    chat_.setSoundPlayer(
        [this](const std::string& name) { sounds_.play(QString::fromStdString(name)); });
    chat_.setMarksSelector([this] { return gamestart_.playtoscore(); },
                           [this](int marks) { gamestart_.setPlaytoscore(marks); });
    // "Expert Vodu" sets the strength of this instance's own host directly: nothing about
    // it goes over the wire.
    QObject::connect(&chat_, &client::Tchat::hostingStarted, &gamestart_, [this] {
        gamestart_.setExpertShown(true);
        gamestart_.setOpenRouterPort(rememberedChoice().openrouterport);
        gamestart_.setRouterShown(true);
    });
    // "Let players from the internet join": one choice, offered in both windows.
    QObject::connect(&connect_, &windows::Tconnect::openRouterPortChosen, &chat_,
                     [this](bool on) { chooseOpenRouterPort(on); });
    QObject::connect(&gamestart_, &windows::Tgamestart::openRouterPortChosen, &chat_,
                     [this](bool on) { chooseOpenRouterPort(on); });
    QObject::connect(&router_, &platform::RouterPort::statusChanged, &connect_,
                     [this] { showRouterStatus(); });
    QObject::connect(&chat_, &client::Tchat::settingsLoaded, &gamestart_, [this] {
        gamestart_.setExpertbot(chat_.settings().values().expertbot);
        server_.setExpert(chat_.settings().values().expertbot);
    });
    QObject::connect(&gamestart_, &windows::Tgamestart::expertbotChosen, &chat_, [this](bool on) {
        server_.setExpert(on);
        chat_.settings().values().expertbot = on;
        chat_.optionChanged(client::SettingKey::Expertbot);
    });
    QObject::connect(chat_.tableView(), &client::TableView::gameOptionsRequested, &gamestart_,
                     [this] {
                         gamestart_.show();
                         gamestart_.raise();
                     });
    spylist_.setKicking([this](int seat) { chat_.table().kicking(seat); });
    QObject::connect(&chat_, &client::Tchat::tableChanged, &spylist_,
                     [this] { spylist_.setEntries(chat_.state().spylist); });
    QObject::connect(&chat_, &client::Tchat::hostingStarted, &spylist_,
                     [this] { spylist_.setRemoveEnabled(true); });
    // The tally window shows every count as it happens, open or not.
    tallyLink_.setChanged([this](bool gameFinished) {
        if (gameFinished)
            tallylist_.loadchecklist(seatCaptions(chat_.state()), chat_.state().myseat);
        tallylist_.refresh();
    });
    chat_.viewMenu()
        ->addAction(QObject::tr("View Tally"), &tallylist_, [this] { viewTally(); })
        ->setObjectName("ViewTally1");
    // A solo start offers the lobby; leaving for the lobby or its installer is "Exit".
    chat_.setLobbyOffer([this] { download_.showOverGame(); });
    download_.setExitCommand([this] { chat_.close(); });
    chat_.viewMenu()->addAction(QObject::tr("Spy List"), &spylist_, [this] {
        spylist_.show();
        spylist_.raise();
    });

    QAction* phraseList =
        chat_.viewMenu()->addAction(QObject::tr("Phrase List"), &phrases_,
                                    [this] { phrases_.open(chat_.phraseButtons()->phrases()); });
    phraseList->setObjectName("PhraseList1");
    QObject::connect(&phrases_, &chat::Tphrases::done, &chat_, [this](const chat::Phrases& kept) {
        platform::guarded([&] { chat_.keepPhrases(kept); });
    });

    // Into a multi-player game from the window: hosting, joining, invitation links.
    QMenu* file = chat_.fileMenu();
    QAction* exit = file->findChild<QAction*>("Exit1");
    auto* hostOrJoin = new QAction(QObject::tr("Host or Join a Table..."), file);
    hostOrJoin->setObjectName("HostOrJoin1");
    QObject::connect(hostOrJoin, &QAction::triggered, &connect_, [this] { showConnect(); });
    file->insertAction(exit, hostOrJoin);
    file->insertSeparator(exit);
    QObject::connect(&connect_, &windows::Tconnect::hostChosen, &chat_, [this](const QString& n) {
        const std::string name = n.toStdString();
        rememberChoice(name);
        leaveFor({name, "127.0.0.1", "true"});
    });
    QObject::connect(&connect_, &windows::Tconnect::joinChosen, &chat_,
                     [this](const QString& n, const QString& a) {
                         const std::string name = n.toStdString();
                         const std::string address = a.toStdString();
                         rememberChoice(name, address);
                         leaveFor({name, address, "join"});
                     });
    // A table that cannot be reached: the chat says why, and the window offers itself again.
    QObject::connect(&chat_, &client::Tchat::connectFailed, &connect_, [this](QString reason) {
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
    QObject::connect(content, &QAction::triggered, &help_, [this] { showWindow(help_); });
    help->insertAction(help->actions().value(0), content);
    help->addAction(QObject::tr("About"), &about_, [this] { showWindow(about_); })
        ->setObjectName("About1");
    QObject::connect(&help_, &windows::Thelp::aboutRequested, &about_,
                     [this] { showWindow(about_); });
    // The brand banner below the board opens the about window's link.
    QObject::connect(chat_.tableView(), &client::TableView::brandClicked, &about_,
                     [this] { about_.URLClick(); });
}

void Program::announceTable() {
    // A solo game is nobody else's business.
    if (client::processparams(options_.arguments).mode != client::LaunchPlan::Mode::Host)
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
    status.marks = summary.gameOn ? summary.markstowin : gamestart_.playtoscore();
    status.full = summary.full;
    return status;
}

void Program::viewTally() {
    tallylist_.loadchecklist(seatCaptions(chat_.state()), chat_.state().myseat);
    tallylist_.show();
    tallylist_.raise();
}

void Program::showConnect(const QString& problem) {
    // An open window keeps what the player has typed into it.
    if (connect_.isVisible()) {
        if (!problem.isEmpty())
            connect_.setProblem(problem);
        showWindow(connect_);
        return;
    }
    const client::TableChoice choice = rememberedChoice();
    const std::string name = choice.playername.empty()
                                 ? client::playerNameFrom(platform::loginName())
                                 : choice.playername;
    QStringList addresses;
    for (const std::string& address : choice.lastaddresses)
        addresses << QString::fromStdString(address);
    connect_.setChoice(QString::fromStdString(name), addresses);
    connect_.setOpenRouterPort(choice.openrouterport);
    connect_.setProblem(problem);
    // The links to the own table, with the machine's addresses as they are now.
    std::vector<std::string> links;
    if (hostedPort_ != 0)
        for (const std::string& address : platform::networkAddresses())
            links.push_back(client::invitationLink({address, hostedPort_}));
    connect_.setInvitations(
        links, hostedPort_ != 0 ? client::invitationLink({"127.0.0.1", hostedPort_}) : "");
    showWindow(connect_);
}

bool Program::atTable() {
    return chat_.state().ishost || chat_.connected();
}

void Program::leaveFor(std::vector<std::string> arguments) {
    if (!tableSwitch_)
        return;
    if (chat_.table().gameRunning() &&
        QMessageBox::question(&connect_, "Pellamy",
                              "A game is being played at this table. Leave it?") !=
            QMessageBox::Yes)
        return;
    connect_.hide();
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
        QMessageBox ask(QMessageBox::Question, "Pellamy",
                        "Leave this table and join the table at " +
                            QString::fromStdString(client::addressText(*reading.address)) + "?",
                        QMessageBox::Yes | QMessageBox::No, &chat_);
        ask.setTextFormat(Qt::PlainText);
        if (ask.exec() != QMessageBox::Yes)
            return;
    }
    if (std::optional<std::vector<std::string>> arguments =
            joinArguments(*reading.address, &chat_)) {
        connect_.hide();
        tableSwitch_(std::move(*arguments));
    }
}

void Program::start() {
    chat_.show();
}

void Program::chooseOpenRouterPort(bool on) {
    rememberOpenRouterPort(on);
    connect_.setOpenRouterPort(on);
    gamestart_.setOpenRouterPort(on);
    if (hostedPort_ == 0)
        return; // asked when the table opens
    if (on)
        router_.open(hostedPort_);
    else
        router_.close();
}

void Program::showRouterStatus() {
    const platform::RouterStatus& status = router_.status();
    QString link;
    if (status.state == platform::RouterState::Open)
        link = QString::fromStdString(
            client::invitationLink({status.publicAddress, status.publicPort}));
    connect_.setRouterStatus(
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
