// The main window's launch: the mode the command line asks for (a solo game, hosting,
// joining, or waiting for the player's choice), run once when the window is first shown.

#include "client/host_connection.h"
#include "client/invitation.h"
#include "client/table_view.h"
#include "client/tchat.h"
#include "net/message.h"
#include "platform/network_addresses.h"
#include "platform/paths.h"
#include "platform/profile_file.h"

#include <QAction>

namespace pellamy::client {

void Tchat::processparams() {
    table_.setStartButtonVisible(false);
    StartGame1->setEnabled(false);
    refreshTable();
    core_.setLoginName({});
    // A solo table seats the player under the name he last played under, else his login.
    LaunchPlan plan = client::processparams(
        arguments_,
        arguments_.empty()
            ? soloPlayerName(
                  loadTableChoice(
                      platform::ProfileFile(platform::Paths::dataFile(kSettingsFile)).snapshot())
                      .playername,
                  platform::loginName())
            : std::string());
    if (plan.mode == LaunchPlan::Mode::Solo) {
        addlinetochat(kSoloLine, kBlue);
        if (hooks_.offerLobby)
            hooks_.offerLobby();
        hostAddress_ = plan.address;
        state_.myname = plan.myname;
        hostpress();
        return;
    }
    addlinetochat(kMultiLine, kBlue);
    state_.myname = plan.myname;
    hostAddress_ = plan.address;
    addressProblem_ = plan.problem;
    if (!plan.port.empty())
        joinPort_ = plan.port;
    if (plan.mode == LaunchPlan::Mode::Idle)
        return;
    if (plan.mode == LaunchPlan::Mode::Host)
        hostpress();
    else
        joinpress();
    connection_->openLobbyLink();
}

void Tchat::hostpress() {
    if (hooks_.startHost)
        connection_->setPort(std::to_string(hooks_.startHost()));
    core_.setLoginName(net::cleanText(state_.myname) + net::kTerminator);
    state_.ishost = true;
    connection_->open("127.0.0.1");
    table_.setStartButtonVisible(true);
    StartGame1->setEnabled(true);
    refreshTable();
    emit hostingStarted();
}

void Tchat::joinpress() {
    core_.setLoginName(net::cleanText(state_.myname) + net::kTerminator);
    if (!addressProblem_.empty()) {
        // Nothing is looked up or connected for a text that names no table.
        addlinetochat("Could not connect to the host at " + hostAddress_ + ": " + addressProblem_,
                      kBlue);
        table_.setStartButtonVisible(false);
        StartGame1->setEnabled(false);
        refreshTable();
        emit connectFailed(QString::fromStdString(addressProblem_));
        return;
    }
    if (!joinPort_.empty())
        connection_->setPort(joinPort_);
    connection_->open(hostAddress_);
    table_.setStartButtonVisible(false);
    StartGame1->setEnabled(false);
    refreshTable();
}

} // namespace pellamy::client
