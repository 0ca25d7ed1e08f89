// orbecklobby, The Orbeck Lobby: lists the Pellamy tables of the local network (and the
// ones the player added by address) and starts the game at the one chosen.
//
//     orbecklobby

#include "lobby/lobby_window.h"
#include "platform/assets.h"
#include "platform/fonts.h"

#include <QApplication>

#include <csignal>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("usage: orbecklobby\n"
                        "The Orbeck Lobby: the Pellamy tables on the local network, found "
                        "through the\nAvahi daemon, and tables added by address; Join, Watch "
                        "and Host a Table start\npellamy.\n");
            return 0;
        }
    }
    // Started by the game, the lobby writes to the game's standard error, which goes when
    // the game ends: a write there must fail quietly, not end the lobby.
    std::signal(SIGPIPE, SIG_IGN);
    QApplication application(argc, argv);
    // The lobby and the game share the player's data folder (and with it the settings
    // file that holds the player's name).
    QApplication::setApplicationName("Pellamy");
    QGuiApplication::setDesktopFileName("org.pellamy.OrbeckLobby");
    pellamy::platform::initAssets();
    pellamy::platform::installFonts();

    pellamy::lobby::TLobby lobby;
    lobby.show();
    lobby.start();
    return application.exec();
}
