// pellamy-host: a table host without a window, for a machine that stays on. The first
// connection takes slot 1 and with it the hosting player's powers.
//
//   pellamy-host [--port N] [--expert] [--name NAME] [--no-announce] [--open-router-port]
//                                                                      (7772 by default)
//
// Prints one line per connection, login, disconnect, game start and winner. While it
// listens, the table is announced on the local network (through the Avahi daemon, as
// "NAME at MACHINE") unless --no-announce; problems with that go to stderr and change
// nothing else. With --open-router-port the home router is asked to forward the port
// (UPnP or NAT-PMP): the public link or why there is none is printed, the forwarding is
// renewed while the table is open and removed at the end. SIGINT or SIGTERM closes every
// connection in an orderly way (and removes the forwarding) and exits 0;
// a port that cannot be bound ends the program at once with a message and exit code 1.

#include "discovery/table_announcement.h"
#include "host/tserver.h"
#include "net/tsock.h"
#include "platform/router_port.h"
#include "platform/termination_signals.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

void usage(std::FILE* to) {
    std::fprintf(to, "usage: pellamy-host [--port N] [--expert] [--name NAME] [--no-announce]\n"
                     "                    [--open-router-port]\n"
                     "Hosts a Pellamy table on TCP port N (7772 by default), over IPv4 and IPv6.\n"
                     "  --expert       the computer player Vodu plays the best possible moves\n"
                     "                 instead of its usual table of preferences\n"
                     "  --name NAME    the table's name in the lobbies of the local network:\n"
                     "                 \"NAME at MACHINE\" (NAME is \"Table\" by default)\n"
                     "  --no-announce  do not announce the table on the local network\n"
                     "  --open-router-port\n"
                     "                 let players from the internet join: asks the home\n"
                     "                 router (UPnP or NAT-PMP) to forward port N to this\n"
                     "                 computer while the table is open, and prints the\n"
                     "                 public invitation link\n");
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

pellamy::discovery::TableStatus tableStatus(const pellamy::host::TServer& server) {
    const pellamy::host::TableSummary summary = server.tableSummary();
    pellamy::discovery::TableStatus status;
    status.version = pellamy::host::kVersion;
    status.seated = summary.seated;
    status.spectators = summary.spectators;
    status.gameOn = summary.gameOn;
    // The marks of the last game stand until the first player chooses again.
    status.marks = summary.markstowin;
    status.full = summary.full;
    return status;
}

void printLine(const QString& line) {
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    std::string port = "7772";
    std::string name = "Table";
    bool expert = false;
    bool announce = true;
    bool openRouterPort = false;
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
        if (arg == "--open-router-port") {
            openRouterPort = true;
            continue;
        }
        if (arg == "--no-announce") {
            announce = false;
            continue;
        }
        if (arg == "--name" || arg.rfind("--name=", 0) == 0) {
            if (arg == "--name" && i + 1 >= argc) {
                std::fprintf(stderr, "pellamy-host: --name needs a name\n");
                return 2;
            }
            name = arg == "--name" ? argv[++i] : arg.substr(7);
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

    std::unique_ptr<pellamy::discovery::TableAnnouncement> announcement;
    if (announce) {
        announcement = std::make_unique<pellamy::discovery::TableAnnouncement>(
            QString::fromLocal8Bit(name.c_str()), server.listeningPort());
        QObject::connect(announcement.get(), &pellamy::discovery::TableAnnouncement::notice,
                         [](const QString& line) {
                             std::fprintf(stderr, "pellamy-host: %s\n",
                                          line.toLocal8Bit().constData());
                         });
        QObject::connect(&server, &pellamy::host::TServer::tableChanged, announcement.get(),
                         [&] { announcement->setStatus(tableStatus(server)); });
        announcement->start(tableStatus(server));
    }

    std::unique_ptr<pellamy::platform::RouterPort> router;
    if (openRouterPort) {
        router = std::make_unique<pellamy::platform::RouterPort>();
        QObject::connect(router.get(), &pellamy::platform::RouterPort::statusChanged, [&router] {
            using pellamy::platform::RouterState;
            const pellamy::platform::RouterStatus& status = router->status();
            const std::string text = pellamy::platform::routerStatusText(status, router->port());
            if (status.state == RouterState::Open)
                printLine(QString::fromStdString(
                    text + " Public link: pellamy://" + status.publicAddress +
                    (status.publicPort == 7772 ? std::string()
                                               : ":" + std::to_string(status.publicPort))));
            else if (!text.empty())
                printLine(QString::fromStdString(text));
        });
        router->open(server.listeningPort());
    }

    pellamy::platform::TerminationSignals termination;
    QObject::connect(&termination, &pellamy::platform::TerminationSignals::terminationRequested,
                     &app, [&server, &announcement, &router] {
                         printLine("Closing every connection");
                         // Withdrawn from the network first, so lobbies drop it at once.
                         announcement.reset();
                         // The forwarding goes before the process does.
                         router.reset();
                         server.closeAll();
                         QCoreApplication::quit();
                     });

    return app.exec();
}
