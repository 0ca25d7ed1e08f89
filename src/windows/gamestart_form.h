#pragma once
// Tgamestart, "Pellamy - Game Start": the hosting player chooses how many marks win and
// starts the game. Closing it only hides it; it reopens with the last number chosen.

#include "look/side_window.h"

#include <string>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace pellamy::client {
struct ClientState;
class ClientOutput;
} // namespace pellamy::client

namespace pellamy::windows {

class Tgamestart : public look::SideWindow {
    Q_OBJECT

public:
    // The start request carries state.myname and leaves through out.send.
    Tgamestart(const client::ClientState& state, client::ClientOutput& out,
               QWidget* parent = nullptr);

    // The stepper's position, 3 to 10: the stored setting "Playtoscore".
    int playtoscore() const;
    void setPlaytoscore(int marks);
    // The setting as stored; an unreadable text leaves the position as it is.
    void loadPlaytoscore(const std::string& text);

    // "Start Game": sends the start request and hides the window.
    void button_startClick();

    // "Expert Vodu": the strength of this instance's own host, shown only while it hosts.
    // The stored setting "Expertbot".
    bool expertbot() const;
    void setExpertbot(bool on); // as stored: says nothing through expertbotChosen
    void setExpertShown(bool shown);

    // "Let players from the internet join": the home router forwards the table's port,
    // shown only while this program hosts. The stored setting "OpenRouterPort".
    bool openRouterPort() const;
    void setOpenRouterPort(bool on); // as stored: says nothing through openRouterPortChosen
    void setRouterShown(bool shown);

signals:
    // The player ticked or cleared "Expert Vodu".
    void expertbotChosen(bool on);
    // The marks to win changed, by the stepper or by the stored setting.
    void playtoscoreChanged(int marks);
    // The player ticked or cleared "Let players from the internet join".
    void openRouterPortChosen(bool on);

private:
    const client::ClientState& state_;
    client::ClientOutput& out_;
    QSpinBox* stepper_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QPushButton* start_ = nullptr;
    QCheckBox* expert_ = nullptr;
    QCheckBox* router_ = nullptr;
};

} // namespace pellamy::windows
