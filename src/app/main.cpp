// Pellamy: one program that is both the host of a table and the client in the main window.
//
//     pellamy                          a solo game against the computer
//     pellamy NAME ADDRESS true|join   host, or join the table at ADDRESS[:PORT]
//     pellamy pellamy://ADDRESS[:PORT] join the table of an invitation link

#include "app/launcher.h"
#include "app/table_choice.h"
#include "client/invitation.h"
#include "platform/single_instance.h"

#include <QApplication>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

using namespace pellamy;

int main(int argc, char** argv) {
    // Started by the lobby, the game writes to the standard error it inherited, which may
    // belong to a program that has ended (the game that started the lobby): a write there
    // must fail quietly, not end the game.
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // A link is the only argument of a start from a browser or a mail program; a second
    // start hands it to the running game.
    const bool invited = arguments.size() == 1 && client::isInvitation(arguments[0]);
    const QByteArray link = invited ? QByteArray::fromStdString(arguments[0]) : QByteArray();

    // A second start hands over to the running game before it opens any window.
    if (platform::SingleInstance::signalRunningInstance(platform::SingleInstance::kGuardName, link))
        return 0;

    QApplication application(argc, argv);
    app::Program::prepareApplication();

    platform::SingleInstance guard;
    if (guard.heldElsewhere()) {
        // Another start won the race between the check above and the claim.
        platform::SingleInstance::signalRunningInstance(platform::SingleInstance::kGuardName, link);
        return 0;
    }
    if (!guard.claimed())
        std::fprintf(stderr,
                     "pellamy: warning: cannot make sure only one game runs (%s); "
                     "starting anyway\n",
                     guard.problem().toLocal8Bit().constData());

    if (invited) {
        const client::AddressReading reading = client::readInvitation(arguments[0]);
        if (!reading.address) {
            std::fprintf(stderr, "pellamy: %s\n", reading.problem.c_str());
            app::refuseLink(QString::fromUtf8(link), reading.problem, nullptr);
            return 2;
        }
        std::optional<std::vector<std::string>> join =
            app::joinArguments(*reading.address, nullptr);
        if (!join)
            return 0; // the player gave no name
        arguments = std::move(*join);
    }

    // The programs run in application.exec(), the first level of event loops.
    app::Launcher launcher{app::ProgramOptions{}, 1};
    launcher.start(std::move(arguments));
    guard.setWindow(&launcher.program().chat());
    QObject::connect(&launcher, &app::Launcher::programReplaced, &guard,
                     [&] { guard.setWindow(&launcher.program().chat()); });
    QObject::connect(&guard, &platform::SingleInstance::activationRequested, [] {
        std::fprintf(stderr, "pellamy: a second start asked for this window\n");
    });
    QObject::connect(&guard, &platform::SingleInstance::linkReceived, &launcher,
                     &app::Launcher::openInvitation);

    return application.exec();
}
