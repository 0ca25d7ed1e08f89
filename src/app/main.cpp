// Pellamy: one program that is both the host of a table and the client in the main window.

#include "client/table_view.h"
#include "client/tally_link.h"
#include "client/tchat.h"
#include "host/tserver.h"
#include "platform/assets.h"
#include "platform/error_report.h"
#include "platform/fonts.h"
#include "platform/single_instance.h"
#include "platform/sound_player.h"
#include "platform/termination_signals.h"
#include "tally/tally_book.h"
#include "windows/gamestart_form.h"
#include "windows/spylist_form.h"

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>

#include <cstdio>
#include <string>
#include <vector>

using namespace pellamy;

int main(int argc, char** argv) {
    // A second start hands over to the running game before it opens any window.
    if (platform::SingleInstance::signalRunningInstance())
        return 0;

    QApplication app(argc, argv);
    QApplication::setApplicationName("Pellamy");
    QApplication::setApplicationDisplayName("Pellamy");
    platform::initAssets();
    platform::installFonts();

    platform::SingleInstance guard;
    if (!guard.claimed()) {
        // Another start won the race between the check above and the claim.
        platform::SingleInstance::signalRunningInstance();
        return 0;
    }

    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);

    // The windows in their order; the host is a hidden object, never shown.
    client::Tchat chat(arguments);
    platform::NamedMarker marker;

    // An error that escapes a handler is shown once that handler has returned, so no
    // dialog ever runs inside a socket or timer event.
    QPointer<client::Tchat> owner(&chat);
    platform::setErrorSink([owner](const std::string& text) {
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

    // The tally is read when the program starts and written when it ends.
    tally::TallyBook tally;
    if (auto damaged = tally.load())
        platform::reportUnhandled(damaged->toStdString());
    client::TallyLink tallyLink(chat.state(), tally.records());
    chat.table().setTally(&tallyLink);

    windows::Tgamestart gamestart(chat.state(), chat.output(), &chat);
    host::TServer server;
    windows::Tspylist spylist(&chat);

    chat.setHostStarter([&server] { server.listen(); });
    platform::SoundPlayer sounds;
    chat.setSoundPlayer(
        [&sounds](const std::string& name) { sounds.play(QString::fromStdString(name)); });
    chat.setMarksSelector([&gamestart] { return gamestart.playtoscore(); },
                          [&gamestart](int marks) { gamestart.setPlaytoscore(marks); });
    QObject::connect(chat.tableView(), &client::TableView::gameOptionsRequested, &gamestart,
                     [&gamestart] {
                         gamestart.show();
                         gamestart.raise();
                     });
    spylist.setKicking([&chat](int seat) { chat.table().kicking(seat); });
    QObject::connect(&chat, &client::Tchat::tableChanged, &spylist,
                     [&chat, &spylist] { spylist.setEntries(chat.state().spylist); });
    QObject::connect(&chat, &client::Tchat::hostingStarted, &spylist,
                     [&spylist] { spylist.setRemoveEnabled(true); });
    chat.viewMenu()->addAction(QObject::tr("Spy List"), &spylist, [&spylist] {
        spylist.show();
        spylist.raise();
    });

    guard.setWindow(&chat);
    QObject::connect(&guard, &platform::SingleInstance::activationRequested, [] {
        std::fprintf(stderr, "pellamy: a second start asked for this window\n");
    });

    // A desktop logout or Ctrl+C closes the window as "Exit" does, keeping the settings.
    platform::TerminationSignals termination;
    QObject::connect(&termination, &platform::TerminationSignals::terminationRequested, &chat,
                     [&chat] { chat.close(); });

    chat.show();
    int code = app.exec();
    // Every client at the table learns at once that the host is gone.
    server.closeAll();
    if (auto failed = tally.save())
        std::fprintf(stderr, "pellamy: %s\n", failed->toLocal8Bit().constData());
    platform::setErrorSink({});
    return code;
}
