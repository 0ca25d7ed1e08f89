#pragma once
// The program's windows and its host, wired together: the main window Tchat and the hidden
// host TServer at once; the side windows (the tally window Ttallylist, the about window
// Tabout, the game options window Tgamestart, the help window Thelp, the phrase editor
// Tphrases, the spy list Tspylist, the lobby download window Tdownload and the "Host or
// Join a Table" window Tconnect) when first shown or asked for, since most runs open few
// of them. Until a side window exists, what it would show is kept here or read from the
// main window when it is built, so it opens exactly as if it had been there all along.
// main() builds one and runs the event loop; tests and tools build one the same way with
// shorter intervals and their own port.
//
//     Program::prepareApplication();     // once, after the QApplication exists
//     Program program(options);          // main window and host created, tally loaded
//     program.start();                   // shows the main window: the launch begins
//     app.exec();                        // until the main window closes
//     program.finish();                  // clients told the host is gone, tally saved

#include "client/tally_link.h"
#include "client/tchat.h"
#include "discovery/table_announcement.h"
#include "host/tserver.h"
#include "platform/error_report.h"
#include "platform/router_port.h"
#include "platform/sound_player.h"
#include "tally/tally_book.h"
#include "windows/about_form.h"
#include "windows/connect_form.h"
#include "windows/download_form.h"
#include "windows/gamestart_form.h"
#include "windows/help_form.h"
#include "windows/spylist_form.h"
#include "windows/tallylist_form.h"
#include "windows/tphrases.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pellamy::platform {
class NamedMarker;
class TerminationSignals;
} // namespace pellamy::platform

namespace pellamy::app {

class ErrorBox;

struct ProgramOptions {
    // The command line without the program name.
    std::vector<std::string> arguments;
    // Where this instance hosts; "0" picks a free port, which the own client then uses.
    std::string hostPort = "7772";
    host::TServerTimings hostTimings{};
    int tileIntervalMs = client::Tchat::kTileIntervalMs;
    // The "pellamy" marker and the SIGTERM/SIGINT handlers belong to the process; a test
    // that builds a program inside its own process leaves them out.
    bool processHooks = true;
};

class Program {
public:
    // Names the application and installs its pictures, sounds and font substitutes; call
    // once after the QApplication exists and before the first Program.
    static void prepareApplication();

    // Creates the main window (hidden) and the host, and loads the tally from the data
    // folder (Paths::dataDir(), which PELLAMY_HOME overrides). An unreadable tally is
    // reported through the error sink and the tally starts empty.
    explicit Program(ProgramOptions options = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Shows the main window; its first showing starts the launch of the command line.
    void start();
    // After the main window has closed: every client at the table learns at once that the
    // host is gone, and the tally is written. Runs once; later calls do nothing.
    void finish();

    client::Tchat& chat() { return chat_; }
    // Each side window, built (hidden) by the first call.
    windows::Ttallylist& tallylist();
    windows::Tabout& about();
    windows::Tgamestart& gamestart();
    // The marks the game options hold for the next game, whether their window exists yet.
    int marksChosen() const;
    windows::Thelp& help();
    windows::Tspylist& spylist();
    windows::Tphrases& phrases();
    windows::Tdownload& download();
    windows::Tconnect& connectWindow();
    host::TServer& server() { return server_; }
    platform::RouterPort& routerPort() { return router_; }
    // The announcement of the table this program hosts for others (none in a solo game).
    discovery::TableAnnouncement* announcement() { return announcement_.get(); }
    tally::TallyBook& tally() { return tally_; }
    platform::SoundPlayer& sounds() { return sounds_; }

    // Whether the side window of that name (its object name: "Thelp", "Tdownload"...) has
    // been built; a start builds only what it shows.
    bool built(const char* window) const;
    // Whether a lobby download is running.
    bool downloading() const;

    // What leaves this table for another: receives the launch arguments of the new one.
    // Without it the program cannot leave its table (the choices are only remembered).
    void setTableSwitch(std::function<void(std::vector<std::string>)> leave) {
        tableSwitch_ = std::move(leave);
    }
    // File > "Host or Join a Table...": the window, filled with the remembered choices
    // and, when given, the problem of the last try.
    void showConnect(const QString& problem = {});
    // An invitation link to another table (clicked in the chat, or from another start):
    // a bad link is refused with a box; at a table the player is asked before leaving.
    void openInvitation(const QString& link);

private:
    void showOptionsMarks(int marks);
    void installErrorSink();
    void leaveFor(std::vector<std::string> arguments);
    // Whether the player sits at a table that leaving would end for them.
    bool atTable();
    // What the main window asks of the program.
    client::TchatHooks chatHooks();
    void wire();
    void viewTally();
    // The player's choice to let players from the internet join: kept, shown in both
    // windows, and carried out at once while this program hosts.
    void chooseOpenRouterPort(bool on);
    void showRouterStatus();
    // A table hosted for others is announced on the network while it listens.
    void announceTable();
    discovery::TableStatus tableStatus();

    ProgramOptions options_;
    client::Tchat chat_;
    std::unique_ptr<platform::NamedMarker> marker_;
    std::unique_ptr<ErrorBox> errorBox_;
    platform::ErrorSink previousSink_;
    tally::TallyBook tally_;
    client::TallyLink tallyLink_;
    host::TServer server_;
    // The side windows, once built; the main window is their parent, so they go first.
    std::unique_ptr<windows::Ttallylist> tallylist_;
    std::unique_ptr<windows::Tabout> about_;
    std::unique_ptr<windows::Tgamestart> gamestart_;
    std::unique_ptr<windows::Thelp> help_;
    std::unique_ptr<windows::Tphrases> phrases_;
    std::unique_ptr<windows::Tspylist> spylist_;
    std::unique_ptr<windows::Tdownload> download_;
    std::unique_ptr<windows::Tconnect> connect_;
    // What the game options window shows, kept while it is not built.
    int playtoscore_;
    bool expertbot_ = false;
    bool hosting_ = false; // the hosting player's controls are given (spy list, options)
    std::function<void(std::vector<std::string>)> tableSwitch_;
    std::uint16_t hostedPort_ = 0; // the own host's port, once it listens
    std::unique_ptr<discovery::TableAnnouncement> announcement_;
    platform::RouterPort router_; // the own table's port on the home router, when chosen
    platform::SoundPlayer sounds_;
    std::unique_ptr<platform::TerminationSignals> termination_;
    bool finished_ = false;
};

} // namespace pellamy::app
