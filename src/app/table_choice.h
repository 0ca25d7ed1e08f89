#pragma once
// The way from an invitation link or the "Host or Join a Table" window to the launch
// arguments of a table (NAME ADDRESS true|join), with the name and addresses the settings
// file remembers.

#include "client/invitation.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QInputDialog;
class QWidget;

namespace pellamy::app {

// The choices as the settings file keeps them now.
client::TableChoice rememberedChoice();
// Keeps the name, and the address joined (when there is one) first among the last five.
// A settings file that cannot be written is reported through the error sink.
void rememberChoice(const std::string& name, const std::string& joinedAddress = {});

// The prompt for the player's name, offering `offered`, in the side windows' look.
std::unique_ptr<QInputDialog> namePrompt(const QString& offered, QWidget* parent);
// Keeps whether a hosted table asks the router to forward its port.
void rememberOpenRouterPort(bool on);

// The remembered name; without one, asks for it (the login name offered). Nullopt when
// the player cancelled.
std::optional<std::string> playerNameFor(QWidget* parent);

// The arguments that join `table` under the player's name, which is asked for when none
// is remembered; nullopt when the player gave none. The name and address are remembered.
std::optional<std::vector<std::string>> joinArguments(const client::TableAddress& table,
                                                      QWidget* parent);

// The box that refuses a link that names no table, saying why.
void refuseLink(const QString& link, const std::string& problem, QWidget* parent);

} // namespace pellamy::app
