#pragma once
// Tconnect, "Pellamy - Host or Join a Table": the player's name, the address of a table
// (the last five joined at hand), the tables on the local network as they come and go
// (a click puts a table's address in the field, a double click joins it) and the two
// ways into a multi-player game. While this program hosts, it also shows the invitation
// links to its table, each with a Copy button. Closing it only hides it. The network is
// looked at only while the window shows.

#include "look/side_window.h"

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace pellamy::discovery {
class TableBrowser;
class TableListView;
} // namespace pellamy::discovery

namespace pellamy::windows {

class Tconnect : public look::SideWindow {
    Q_OBJECT

public:
    explicit Tconnect(QWidget* parent = nullptr);

    // Fills the fields: the name and the addresses, newest first (the first one shown).
    void setChoice(const QString& name, const QStringList& addresses);
    QString playerName() const;
    QString address() const;

    // The links to the table this program hosts, one per address of this machine; none
    // hides the part. `own` is the link for players on this computer, shown when the
    // machine has no other address.
    void setInvitations(const std::vector<std::string>& links, const std::string& own);
    // The links shown, the public one first.
    std::vector<QString> invitations() const;

    // "Let players from the internet join (opens port 7772 on your router)".
    bool openRouterPort() const;
    void setOpenRouterPort(bool on); // as stored: says nothing through openRouterPortChosen
    // What the router said, in words, and the public link when it forwards the port; shown
    // with the invitations while this program hosts.
    void setRouterStatus(const QString& text, const QString& publicLink);
    QString routerStatus() const { return routerText_; }

    // A problem with what the player chose, shown above the buttons until the next choice.
    void setProblem(const QString& text);
    QString problem() const;

    // "Host a Table" and "Join": checked, then announced. Public for the keyboard and tests.
    void hostClick();
    void joinClick();

    // The tables on the network, and what finds them.
    discovery::TableListView* tableList() const { return tables_; }
    discovery::TableBrowser* tableBrowser() const { return browser_; }

signals:
    // Both carry the name as the table will show it.
    void hostChosen(const QString& name);
    // The address as a launch takes it: "HOST" or "HOST:PORT".
    void joinChosen(const QString& name, const QString& address);
    // The player ticked or cleared "Let players from the internet join".
    void openRouterPortChosen(bool on);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The name, or empty after a problem was shown.
    QString checkedName();
    void fitSize();
    void showTables();
    void buildInvitations();

    QLineEdit* name_ = nullptr;
    QComboBox* address_ = nullptr;
    QLabel* problem_ = nullptr;
    QPushButton* host_ = nullptr;
    QPushButton* join_ = nullptr;
    QCheckBox* router_ = nullptr;
    std::vector<std::string> ownLinks_;
    std::string ownOnly_;
    QString routerText_;
    QString publicLink_;
    QVBoxLayout* column_ = nullptr;
    QFrame* invitationPanel_ = nullptr; // while there are links to show
    discovery::TableBrowser* browser_ = nullptr;
    discovery::TableListView* tables_ = nullptr;
    std::vector<QString> links_;
};

} // namespace pellamy::windows
