#pragma once
// The way from an invitation link or the "Host or Join a Table" window to the launch
// arguments of a table (NAME ADDRESS true|join), with the name and addresses the settings
// file remembers.

#include "client/invitation.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace pellamy::app {

// The choices as the settings file keeps them now.
client::TableChoice rememberedChoice();
// Keeps the name, and the address joined (when there is one) first among the last five.
// A settings file that cannot be written is reported through the error sink.
void rememberChoice(const std::string& name, const std::string& joinedAddress = {});

// The remembered name; without one, asks for it (the login name offered). Nullopt when
// the player cancelled.
std::optional<std::string> playerNameFor(QWidget* parent);

// The arguments that join the table of an invitation link under the player's name.
// A link that names no table is refused with a box that says why; nullopt then, and when
// the player gave no name.
std::optional<std::vector<std::string>> joinArguments(const QString& link, QWidget* parent);

// A link as a message may show it: no control characters, and not longer than a link.
QString shownLink(const QString& link);

} // namespace pellamy::app
