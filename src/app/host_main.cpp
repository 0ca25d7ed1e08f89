// pellamy-host: a table host without a window, for a machine that stays on. The first
// connection takes slot 1 and with it the hosting player's powers.
//
//   pellamy-host [--port N] [--expert]      (7772 by default)
//
// Prints one line per connection, login, disconnect, game start and winner. SIGINT or
// SIGTERM closes every connection in an orderly way and exits 0; a port that cannot be
// bound ends the program at once with a message and exit code 1.

#include "host/tserver.h"
#include "net/tsock.h"
#include "platform/termination_signals.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

void usage(std::FILE* to) {
    std::fprintf(to, "usage: pellamy-host [--port N] [--expert]\n"
                     "Hosts a Pellamy table on TCP port N (7772 by default).\n"
                     "  --expert  the computer player Vodu plays the best possible moves\n"
                     "            instead of its usual table of preferences\n");
}

bool validPort(const std::string& text) {
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    return std::stoi(text) <= 65535;
}

// What a failed listen on `port` most likely means, and what to do about it.
std::string listenAdvice(const std::string& port, int error) {
    if (error == EADDRINUSE)
        return "port " + port +
               " is in use by another program, perhaps a Pellamy game or another "
               "pellamy-host; stop it, or host on a free port with --port";
    if (error == EACCES)
        return "this user may not open port " + port +
               " (ports below 1024 need root); host on a port above 1023 with --port";
    if (error != 0)
        return "port " + port + " could not be opened: " + std::strerror(error);
    return "port " + port + " could not be opened";
}

void printLine(const QString& line) {
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    std::string port = "7772";
    bool expert = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        }
        if (arg == "--expert") {
            expert = true;
            continue;
        }
        if (arg == "--port" && i + 1 < argc) {
            port = argv[++i];
        } else if (arg.rfind("--port=", 0) == 0) {
            port = arg.substr(7);
        } else {
            std::fprintf(stderr, "pellamy-host: unknown argument '%s'\n", arg.c_str());
            usage(stderr);
            return 2;
        }
        if (!validPort(port)) {
            std::fprintf(stderr, "pellamy-host: '%s' is not a port number (0 to 65535)\n",
                         port.c_str());
            return 2;
        }
    }

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("pellamy-host");

    pellamy::host::TServer server(port);
    QObject::connect(&server, &pellamy::host::TServer::logLine, &printLine);
    server.setExpert(expert);
    try {
        server.listen();
    } catch (const pellamy::net::ESockException& e) {
        std::fprintf(stderr, "pellamy-host: cannot host on port %s: %s\n", port.c_str(), e.what());
        std::fprintf(stderr, "pellamy-host: %s\n", listenAdvice(port, e.error()).c_str());
        return 1;
    }

    pellamy::platform::TerminationSignals termination;
    QObject::connect(&termination, &pellamy::platform::TerminationSignals::terminationRequested,
                     &app, [&server] {
                         printLine("Closing every connection");
                         server.closeAll();
                         QCoreApplication::quit();
                     });

    return app.exec();
}
