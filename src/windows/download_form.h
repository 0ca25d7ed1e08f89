#pragma once
// Tdownload, "Download The Orbeck Lobby": offered at a start without a lobby. It can
// download the lobby's installer and run it (then this program ends), go on with the
// solo game, or close this game and open a lobby that is already installed.
//
// The server comes from the settings key LobbyServer ("host" or "host:port"), the
// installed lobby is the program LobbyProgram (the Orbeck Lobby, orbecklobby, unless set)
// looked up beside this program and then on PATH; the download lands in the data folder. The body
// is stored under a temporary name and takes the installer's name only once it is complete, so
// nothing half-downloaded is ever started.

#include "platform/http_client.h"
#include "windows/download_rules.h"
#include "windows/side_window_style.h"

#include <QMessageBox>

#include <functional>

class QLabel;
class QPushButton;

namespace pellamy::windows {

class Tdownload : public SideWindow {
    Q_OBJECT

public:
    explicit Tdownload(QWidget* parent = nullptr);

    // The main window's "Exit": this program ends while the lobby or its installer runs.
    void setExitCommand(std::function<void()> exit) { exit_ = std::move(exit); }
    // Shows a message to the user; a modal message box unless replaced (tests record).
    using MessageShower = std::function<void(QMessageBox::Icon icon, const QString& text)>;
    void setMessageShower(MessageShower show) { show_ = std::move(show); }

    // Centres the window on the desktop and shows it over the game.
    void showOverGame();

    void getbuttonClick();
    void abortbuttonClick();
    void Button1Click();
    void Button2Click();
    void HttpCli1HeaderData();
    void HttpCli1DocBegin();
    void HttpCli1DocData();

    platform::HttpClient& HttpCli1() { return *http_; }
    DownloadState state() const { return state_; }
    // Where the download goes: the data folder.
    static QString downloadFolder();
    // The lobby program a setting names: a path as it is, a bare name beside this program
    // (a build, or an installed game's folder) or else on PATH; empty when not found.
    static QString findLobby(const QString& program);

private:
    void message(QMessageBox::Icon icon, const QString& text);
    QString setting(const char* key, const char* fallback) const;

    platform::HttpClient* http_;
    QLabel* Image1_;
    QLabel* Label1_;
    QPushButton* getbutton_;
    QPushButton* abortbutton_;
    QLabel* infolabel_;
    QLabel* infolabel3_;
    QLabel* infolabel2_;
    QPushButton* Button1_;
    QPushButton* Button2_;
    DownloadState state_ = DownloadState::Idle;
    std::function<void()> exit_;
    MessageShower show_;
};

} // namespace pellamy::windows
