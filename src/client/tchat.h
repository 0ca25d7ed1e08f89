#pragma once
// Tchat: the main window. It is the client of every run (the hosting user's included): the
// board panel with the chat, the menus, and the launch of the command line. The connection
// to the host and its queue timer Timer1 are a HostConnection; the settings file and the
// window's placement are kept by the members in tchat_settings.cpp; the launch modes are in
// tchat_launch.cpp. What lies outside the client (the own host, the sounds, the side windows
// and the program's questions) comes in through TchatHooks.

#include "chat/phrase_rules.h"
#include "client/client_core.h"
#include "client/client_state.h"
#include "client/settings.h"
#include "client/table_model.h"

#include <QMainWindow>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QAction;
class QMenu;

namespace pellamy::chat {
class ChatDisplay;
class ChatEntry;
class PhraseButtons;
} // namespace pellamy::chat

namespace pellamy::client {

class HostConnection;
class TableView;

// What the program around the main window provides. Each may be left empty: the window
// then does without it, as noted.
struct TchatHooks {
    // Starts the host of this instance and returns the port it listens on; raises on
    // failure. Without it, the own client connects to port 7772.
    std::function<std::uint16_t()> startHost;
    // The game options window's marks to win, which the settings load and save.
    std::function<int()> marks;
    std::function<void(int)> setMarks;
    // Plays a stored sound by name; without it, sounds stay silent.
    std::function<void(const std::string&)> playSound;
    // What a solo start shows over the game: the offer to download the lobby.
    std::function<void()> offerLobby;
    // Asked before "Exit" or the title bar's close ends the program; false keeps it open.
    std::function<bool()> mayExit;
    // What follows when the host closed the table under a guest, once its last messages
    // are shown; without it the window closes.
    std::function<void()> hostGone;
    // Every chat line as shown, every problem reported and the "Game is full" notice, for
    // whatever keeps a log of them.
    std::function<void(const std::string&)> log;
};

class Tchat : public QMainWindow, public ClientOutput, public ConnectionEvents {
    Q_OBJECT
public:
    // The board panel's design size; the window's client area never gets smaller than it
    // plus a margin.
    static constexpr int kBoardWidth = 702;
    static constexpr int kBoardHeight = 502;

    // A sliding tile steps a frame this often.
    static constexpr int kTileIntervalMs = 100;

    // `arguments` is the command line without the program name; tests shorten the tiles'
    // step interval.
    explicit Tchat(std::vector<std::string> arguments, TchatHooks hooks = {},
                   QWidget* parent = nullptr, int tileIntervalMs = kTileIntervalMs);
    ~Tchat() override;

    // The panel that holds the table and the chat; the table's widgets are placed in it.
    QWidget* board() const { return panel_board; }
    chat::ChatDisplay* mainchat() const { return mainchat_; }
    chat::ChatEntry* mychat() const { return mychat_; }
    chat::PhraseButtons* phraseButtons() const { return phrases_; }
    ClientCore& core() { return core_; }
    ClientState& state() { return state_; }
    TableModel& table() { return table_; }
    TableView* tableView() const { return view_; }
    ClientOutput& output() { return *this; }
    Settings& settings() { return settings_; }

    QMenu* fileMenu() const { return fileMenu_; }
    QMenu* optionsMenu() const { return optionsMenu_; }
    // Created, and put on the menu bar, by the first window that needs it.
    QMenu* viewMenu();
    QMenu* helpMenu() const { return helpMenu_; }
    QAction* playSoundsAction() const { return PlaySounds1; }
    QAction* playChatterSoundsAction() const { return PlayChatterSounds1; }

    // "Exit": closes the window once the exit check agrees.
    void exitClick();

    // The host's port; the program always uses 7772, tests an ephemeral one.
    void setHostPort(std::string port);

    chat::Colour textColour() const { return textColour_; }
    chat::Colour actionColour() const { return actionColour_; }
    const std::string& hostAddress() const { return hostAddress_; }

    // ClientOutput
    void send(const std::string& message) override;
    void addlinetochat(const std::string& text, Colour colour) override;
    void playsound(GameSound sound) override;

    // ConnectionEvents
    void loadinifile() override;
    void gamefull() override;

    void saveinifile();
    // An option kept outside the main window changed: the settings file keeps it at once.
    void optionChanged(SettingKey key) { toggledOption(key); }
    void sendit();
    // The phrase editor's "Done": the buttons take the phrases and the settings file
    // keeps them.
    void keepPhrases(const chat::Phrases& phrases);
    // Wakes Timer1 after work was queued or the phrase allowance was taken.
    void wakeTimer();
    // Whether Timer1 is running; it sleeps while there is nothing to do.
    bool timer1Active() const;
    // The connection to the host is gone and the window closes once the queue is shown.
    bool connectionLost() const;
    // Connected to a host (the own one included).
    bool connected() const;
    // The window's placement as the settings file keeps it.
    Bounds placement() const;
    void applyPlacement(const Bounds& bounds);

signals:
    // A message from the host was handled; the table view redraws from the state.
    void tableChanged();
    // This client got the hosting player's controls: it started hosting, or it holds slot 1
    // at a window-less host.
    void hostingStarted();
    // The settings file was read (phrases, marks to win and the sound options with it).
    void settingsLoaded();
    // The connection to the host could not be made: the reason in words (the chat says it
    // too, with the system's report).
    void connectFailed(const QString& reason);
    // A "pellamy://" link in the chat was clicked.
    void invitationActivated(const QString& link);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void processparams();
    void hostpress();
    void joinpress();
    // A problem worth the log (stderr and the log hook) but not a box.
    void reportProblem(const std::string& text);
    void afterTick(bool handled);
    void onConnectFailed(const std::string& report);
    void chooseTextColour();
    void chooseActionColour();
    void setTextSize(int points);
    void resetScreenLocation();
    void quickInstructions();
    void toggledOption(SettingKey key);
    void refreshTable();
    void syncSettings();
    // A close keeps the window's placement when the player moved or sized it.
    void savePlacementOnClose();
    void phraseClick(int n);
    void soundChosen(int number);
    void playasound(const std::string& payload);
    void klottalk();
    std::optional<std::string> seatLabel(std::string_view seat) const;

    std::vector<std::string> arguments_;
    TchatHooks hooks_;
    ClientState state_;
    ClientCore core_;
    Settings settings_;
    TableModel table_;
    HostConnection* connection_;

    QWidget* panel_board;
    chat::ChatDisplay* mainchat_;
    chat::ChatEntry* mychat_;
    chat::PhraseButtons* phrases_;

    TableView* view_ = nullptr;

    QMenu* fileMenu_ = nullptr;
    QMenu* optionsMenu_ = nullptr;
    QMenu* viewMenu_ = nullptr;
    QMenu* helpMenu_ = nullptr;
    QAction* StartGame1 = nullptr;
    QAction* Exit1 = nullptr;
    QAction* JustWatch1 = nullptr;
    QAction* PlaySounds1 = nullptr;
    QAction* PlayChatterSounds1 = nullptr;
    QAction* TextColor1 = nullptr;
    QAction* ActionColor1 = nullptr;
    QAction* N8 = nullptr;
    QAction* N10 = nullptr;
    QAction* N12 = nullptr;
    QAction* N14 = nullptr;
    QAction* ResetScreenLocation1 = nullptr;
    QAction* QuickInstructions1 = nullptr;

    chat::Colour textColour_ = chat::kBlack;
    chat::Colour actionColour_ = chat::kBlack;
    std::string hostAddress_;
    std::string joinPort_;       // the port a "HOST:PORT" address names
    std::string addressProblem_; // why the command line's address names no table
    Bounds remembered_{};
    RandomSource remarks_;
    bool launched_ = false;
};

} // namespace pellamy::client
