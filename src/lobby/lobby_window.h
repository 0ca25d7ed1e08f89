#pragma once
// TLobby, "The Orbeck Lobby": the tables on the local network, live as they open, fill up
// and close, and the tables the player added by address; the player's name (the game's
// own, shared through the settings file); and the ways to a table: "Join" (or a double
// click) and "Watch" start the game at the selected table, "Host a Table" starts it as the
// host of a new one, "Add a Table..." keeps a table of another network in the list.
// Whatever goes wrong (no daemon, a table gone, a game that does not start) is said in the
// line under the list.
//
// With PELLAMY_LOBBY_LOG set, every change of the list, of that line and every start of
// the game is also written to that file, one line each, after the time in milliseconds
// (for tests and measurements that cannot read the screen). With PELLAMY_SCREENSHOT set to
// a PNG file, a picture of the window is saved there once the list has been still for a
// moment after each change.

#include "discovery/table_browser.h"
#include "lobby/game_starter.h"
#include "lobby/table_prober.h"
#include "windows/side_window_style.h"

#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace pellamy::discovery {
class TableListView;
} // namespace pellamy::discovery

namespace pellamy::lobby {

struct LobbyOptions {
    std::uint16_t linkPort = kLobbyLinkPort;
    int probeIntervalMs = kProbeIntervalMs;
    int answerWaitMs = kAnswerWaitMs;
    int repeatMs = kQuestionRepeatMs;
};

class TLobby : public windows::SideWindow {
    Q_OBJECT
public:
    explicit TLobby(LobbyOptions options = {}, QWidget* parent = nullptr);
    ~TLobby() override;

    // Starts looking for tables and asking the added ones.
    void start();

    void joinClick();
    void watchClick();
    void hostClick();
    void addClick();
    // Takes a table of another network into the list (and the settings).
    void addTable(const client::TableAddress& address);
    void removeTable(const client::TableAddress& address);

    // What the line under the list says.
    QString status() const;
    discovery::TableListView* tableList() const { return tables_; }
    discovery::TableBrowser& browser() { return browser_; }
    TableProber& prober() { return prober_; }
    GameStarter& starter() { return starter_; }
    QLineEdit* nameField() const { return name_; }

    // The dialog "Add a Table..." opens; tests answer it (the default runs it modally).
    using AddDialogRunner = std::function<std::optional<client::TableAddress>(QWidget* parent)>;
    void setAddDialogRunner(AddDialogRunner run) { addDialog_ = std::move(run); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void tableMenu(const QPoint& at);
    void updateButtons();
    void showStatus(const QString& text, bool problem);
    void showProblem();
    bool launch(const std::vector<std::string>& arguments, const QString& what);
    void goTo(const discovery::TableRow& row, bool watch);
    // The name as the table will show it, or empty after saying why not.
    std::string checkedName();
    void rememberName(const std::string& name, const std::string& joined = {});
    void log(const QString& line) const;

    LobbyOptions options_;
    discovery::TableBrowser browser_;
    TableProber prober_;
    GameStarter starter_;
    std::vector<client::TableAddress> added_;
    QLineEdit* name_ = nullptr;
    discovery::TableListView* tables_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* join_ = nullptr;
    QPushButton* watch_ = nullptr;
    QPushButton* host_ = nullptr;
    QPushButton* add_ = nullptr;
    AddDialogRunner addDialog_;
    // The table the player last selected: its going is told.
    std::optional<discovery::TableRow> followed_;
    bool choosingForPlayer_ = false; // selecting the first table while none is chosen
    QString message_;                // the last message of an action, shown before the daemon's
    bool messageIsProblem_ = false;
    QString lastProblem_;
    QString loggedStatus_;
    std::optional<QStringList> loggedRows_;
    QTimer* screenshot_ = nullptr; // with PELLAMY_SCREENSHOT only
};

} // namespace pellamy::lobby
