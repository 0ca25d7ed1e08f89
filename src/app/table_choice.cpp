/*
 * Reads and writes the player's table choices in the settings file, and turns a chosen table into
 * launch arguments. Each function opens the settings file anew through settingsFile(). Each edit
 * loads the stored choice, changes its own fields and saves the choice back, with failures routed
 * through platform::guarded. joinArguments asks for a name through playerNameFor only when none is
 * remembered, and stores the name and address before returning them.
 */
#include "app/table_choice.h"

#include "client/settings.h"
#include "look/message_box.h"
#include "platform/error_report.h"
#include "platform/network_addresses.h"
#include "platform/paths.h"
#include "platform/profile_file.h"

#include <QInputDialog>
#include <QMessageBox>

namespace pellamy::app {

namespace {

platform::ProfileFile settingsFile() {
    return platform::ProfileFile(platform::Paths::dataFile(client::kSettingsFile));
}

// A link as a message may show it: no control characters, and not longer than a link.
QString shownLink(const QString& link) {
    // The link is cut to client::kAddressTextBytes characters, and control and format characters
    // become spaces so the box cannot hide or reorder text; "..." marks a cut.
    QString shown = link.left(static_cast<qsizetype>(client::kAddressTextBytes));
    for (QChar& c : shown)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            c = QChar(' ');
    return shown + (link.size() > shown.size() ? QString("...") : QString());
}

} // namespace

client::TableChoice rememberedChoice() {
    return client::loadTableChoice(settingsFile().snapshot());
}

void rememberChoice(const std::string& name, const std::string& joinedAddress) {
    platform::guarded([&] {
        settingsFile().edit([&](platform::ProfileStore& store) {
            // The choice is loaded inside the edit, so fields not set here, such as
            // openrouterport, keep the values the file holds.
            client::TableChoice choice = client::loadTableChoice(store);
            choice.playername = name;
            // The host path passes no address, so the list of last addresses is left as it was.
            if (!joinedAddress.empty())
                choice.lastaddresses =
                    client::withAddressFirst(std::move(choice.lastaddresses), joinedAddress);
            client::saveTableChoice(store, choice);
        });
    });
}

std::unique_ptr<QInputDialog> namePrompt(const QString& offered, QWidget* parent) {
    auto prompt = std::make_unique<QInputDialog>(parent);
    prompt->setObjectName("prompt_name");
    prompt->setWindowTitle("Pellamy");
    prompt->setLabelText("Your name at the table (the other players see it):");
    prompt->setTextValue(offered);
    look::dress(prompt.get());
    return prompt;
}

void rememberOpenRouterPort(bool on) {
    platform::guarded([&] {
        settingsFile().edit([&](platform::ProfileStore& store) {
            client::TableChoice choice = client::loadTableChoice(store);
            choice.openrouterport = on;
            client::saveTableChoice(store, choice);
        });
    });
}

std::optional<std::string> playerNameFor(QWidget* parent) {
    const std::string remembered = rememberedChoice().playername;
    if (!remembered.empty())
        return remembered;
    QString offered = QString::fromStdString(client::playerNameFrom(platform::loginName()));
    // Cancelling is the only way out without a name. A text that playerNameFrom reduces to empty
    // asks again, now with an empty field.
    while (true) {
        const std::unique_ptr<QInputDialog> prompt = namePrompt(offered, parent);
        if (prompt->exec() != QDialog::Accepted)
            return std::nullopt;
        const std::string name = client::playerNameFrom(prompt->textValue().toStdString());
        if (!name.empty())
            return name;
        offered.clear();
    }
}

void refuseLink(const QString& link, const std::string& problem, QWidget* parent) {
    look::tell(QMessageBox::Warning,
               "This invitation link does not name a table:\n" + shownLink(link) + "\n\n" +
                   QString::fromStdString(problem),
               parent);
}

std::optional<std::vector<std::string>> joinArguments(const client::TableAddress& table,
                                                      QWidget* parent) {
    const std::optional<std::string> name = playerNameFor(parent);
    if (!name)
        return std::nullopt;
    const std::string address = client::addressText(table);
    // The name and address are stored before the switch, so the connect window offers them next
    // time.
    rememberChoice(*name, address);
    return std::vector<std::string>{*name, address, "join"};
}

} // namespace pellamy::app
