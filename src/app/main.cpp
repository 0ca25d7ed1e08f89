// Pellamy: one program that is both the host of a table and the client in the main window.

#include "app/program.h"
#include "platform/single_instance.h"

#include <QApplication>

#include <cstdio>
#include <string>
#include <vector>

using namespace pellamy;

int main(int argc, char** argv) {
    // A second start hands over to the running game before it opens any window.
    if (platform::SingleInstance::signalRunningInstance())
        return 0;

    QApplication application(argc, argv);
    app::Program::prepareApplication();

    platform::SingleInstance guard;
    if (guard.heldElsewhere()) {
        // Another start won the race between the check above and the claim.
        platform::SingleInstance::signalRunningInstance();
        return 0;
    }
    if (!guard.claimed())
        std::fprintf(stderr,
                     "pellamy: warning: cannot make sure only one game runs (%s); "
                     "starting anyway\n",
                     guard.problem().toLocal8Bit().constData());

    app::ProgramOptions options;
    for (int i = 1; i < argc; ++i)
        options.arguments.emplace_back(argv[i]);
    app::Program program(std::move(options));

    guard.setWindow(&program.chat());
    QObject::connect(&guard, &platform::SingleInstance::activationRequested, [] {
        std::fprintf(stderr, "pellamy: a second start asked for this window\n");
    });

    program.start();
    int code = application.exec();
    program.finish();
    return code;
}
