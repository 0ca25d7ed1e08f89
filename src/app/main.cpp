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

#include <cstdio>
#include <string>
#include <vector>

using namespace pellamy;

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // A link is the only argument of a start from a browser or a mail program.
    const bool invited = arguments.size() == 1 && client::isInvitation(arguments[0]);

    // A second start hands over to the running game before it opens any window.
    if (platform::SingleInstance::signalRunningInstance(
            platform::SingleInstance::kGuardName,
            invited ? QByteArray::fromStdString(arguments[0]) : QByteArray()))
        return 0;

    QApplication application(argc, argv);
    app::Program::prepareApplication();

    platform::SingleInstance guard;
    if (guard.heldElsewhere()) {
        // Another start won the race between the check above and the claim.
        platform::SingleInstance::signalRunningInstance(
            platform::SingleInstance::kGuardName,
            invited ? QByteArray::fromStdString(arguments[0]) : QByteArray());
        return 0;
    }
    if (!guard.claimed())
        std::fprintf(stderr,
                     "pellamy: warning: cannot make sure only one game runs (%s); "
                     "starting anyway\n",
                     guard.problem().toLocal8Bit().constData());

    if (invited) {
        // A link that names no table has been refused with a box; a start without a name
        // was cancelled by the player.
        std::optional<std::vector<std::string>> join =
            app::joinArguments(QString::fromStdString(arguments[0]), nullptr);
        if (!join) {
            const client::AddressReading reading = client::readInvitation(arguments[0]);
            if (!reading.address) {
                std::fprintf(stderr, "pellamy: %s\n", reading.problem.c_str());
                return 2;
            }
            return 0;
        }
        arguments = std::move(*join);
    }

    app::Launcher launcher{app::ProgramOptions{}};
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
