#include "app/program.h"

#include "client/table_view.h"
#include "platform/assets.h"
#include "platform/fonts.h"
#include "platform/single_instance.h"
#include "platform/termination_signals.h"

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>

#include <cstdio>

namespace pellamy::app {

void Program::prepareApplication() {
    QApplication::setApplicationName("Pellamy");
    QApplication::setApplicationDisplayName("Pellamy");
    platform::initAssets();
    platform::installFonts();
}

Program::Program(ProgramOptions options)
    : options_(std::move(options)), chat_(options_.arguments, nullptr, options_.tileIntervalMs),
      tallyLink_(chat_.state(), tally_.records()),
      gamestart_(chat_.state(), chat_.output(), &chat_),
      server_(options_.hostPort, options_.hostTimings), spylist_(&chat_), download_(&chat_) {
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
    QPointer<client::Tchat> owner(&chat_);
    previousSink_ = platform::setErrorSink([owner](const std::string& text) {
        client::Tchat::mirror("Error: " + text);
        std::fprintf(stderr, "pellamy: %s\n", text.c_str());
        QMetaObject::invokeMethod(
            qApp,
            [owner, text] {
                QMessageBox::critical(owner, QApplication::applicationDisplayName(),
                                      QString::fromStdString(text));
            },
            Qt::QueuedConnection);
    });
}

void Program::wire() {
    // The own client reaches the host on the port it actually got.
    chat_.setHostStarter([this] {
        server_.listen();
        chat_.setHostPort(std::to_string(server_.listeningPort()));
    });
    chat_.setSoundPlayer(
        [this](const std::string& name) { sounds_.play(QString::fromStdString(name)); });
    chat_.setMarksSelector([this] { return gamestart_.playtoscore(); },
                           [this](int marks) { gamestart_.setPlaytoscore(marks); });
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
    // A solo start offers the lobby; leaving for the lobby or its installer is "Exit".
    chat_.setLobbyOffer([this] { download_.showOverGame(); });
    download_.setExitCommand([this] { chat_.close(); });
    chat_.viewMenu()->addAction(QObject::tr("Spy List"), &spylist_, [this] {
        spylist_.show();
        spylist_.raise();
    });
}

void Program::start() {
    chat_.show();
}

void Program::finish() {
    if (finished_)
        return;
    finished_ = true;
    // Every client at the table learns at once that the host is gone.
    server_.closeAll();
    if (auto failed = tally_.save())
        platform::reportUnhandled(failed->toStdString());
}

} // namespace pellamy::app
