#pragma once
// Starts the game for the lobby, with the launch arguments of a table, and keeps the lobby
// link: the game connects back to 127.0.0.1 port 9001 once it has opened its table or
// started to join one, and that connection lasts as long as the game. The game program is
// found beside the lobby (an installed game, or a build) and else on PATH; it is started
// on its own, so it outlives the lobby.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTcpSocket>

#include <cstdint>
#include <string>
#include <vector>

class QTcpServer;

namespace pellamy::lobby {

class GameStarter : public QObject {
    Q_OBJECT
public:
    // Listens for the lobby link on `linkPort` of the loopback address (0 picks one, for
    // tests; a port another lobby holds leaves the lobby without the link).
    explicit GameStarter(QObject* parent = nullptr, std::uint16_t linkPort = 9001);

    // The game program, or empty when there is none.
    static QString gameProgram();
    // Starts it with `arguments`; false with the reason, in a sentence, in *problem.
    bool start(const std::vector<std::string>& arguments, QString* problem);
    // Whether a game started from here (or any game) holds the lobby link now.
    bool linked() const { return link_ != nullptr; }
    std::uint16_t linkPort() const;

signals:
    // A game connected back: it is at its table (or on its way there).
    void gameLinked();
    // The game that held the link has ended.
    void gameEnded();

private:
    void accept();

    QTcpServer* server_;
    QPointer<QTcpSocket> link_;
};

} // namespace pellamy::lobby
