/*
 * Starts the game program as a detached process and listens on the loopback address for the one
 * connection the game makes back, the lobby link. The constructor sets up the listener. accept()
 * takes the first connection as link_, turns away any other while that one lasts, and discards
 * whatever the game sends. It reports the link's start and end through gameLinked and gameEnded.
 * link_ is a QPointer, so it reads as null once the socket has been deleted.
 */
#include "lobby/game_starter.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>

namespace pellamy::lobby {

namespace {

constexpr const char* kGameProgram = "pellamy";

} // namespace

GameStarter::GameStarter(QObject* parent, std::uint16_t linkPort)
    : QObject(parent), server_(new QTcpServer(this)) {
    server_->setMaxPendingConnections(2);
    connect(server_, &QTcpServer::newConnection, this, &GameStarter::accept);
    // If listening fails, for example because the port is held elsewhere, the starter still starts
    // games but has no link: linkPort() reports 0 and no connection arrives.
    server_->listen(QHostAddress::LocalHost, linkPort);
}

std::uint16_t GameStarter::linkPort() const {
    // When port 0 was asked for, serverPort() gives the port the system picked.
    return server_->isListening() ? server_->serverPort() : 0;
}

QString GameStarter::gameProgram() {
    const QString beside =
        QStandardPaths::findExecutable(kGameProgram, {QCoreApplication::applicationDirPath()});
    // A program in the lobby's own directory wins over any found on the PATH.
    return beside.isEmpty() ? QStandardPaths::findExecutable(kGameProgram) : beside;
}

bool GameStarter::start(const std::vector<std::string>& arguments, QString* problem) {
    const QString program = gameProgram();
    if (program.isEmpty()) {
        *problem = "Pellamy cannot be started: the program pellamy is neither beside the "
                   "lobby nor on the PATH.";
        return false;
    }
    QStringList list;
    for (const std::string& argument : arguments)
        list << QString::fromStdString(argument);
    QProcess process;
    process.setProgram(program);
    process.setArguments(list);
    // The game's output is its own business: it does not need the lobby's terminal.
    process.setStandardOutputFile(QProcess::nullDevice());
    // startDetached runs the game independently of the lobby, using the program, arguments and
    // output file set on this QProcess, so the game's standard output is discarded and the local
    // object may go out of scope at once.
    if (!process.startDetached()) {
        *problem = QString("Pellamy cannot be started (%1: %2).")
                       .arg(QFileInfo(program).absoluteFilePath(), process.errorString());
        return false;
    }
    return true;
}

void GameStarter::accept() {
    // All pending connections are taken in one call, since a single newConnection signal may stand
    // for several.
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        // One game at a time holds the link; a second connection is not a game of ours.
        if (link_) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        link_ = socket;
        // The game never sends on the link; whatever arrives is dropped unread.
        connect(socket, &QTcpSocket::readyRead, socket,
                [socket] { socket->skip(socket->bytesAvailable()); });
        // Only the socket that holds the link gets this handler, so turned-away sockets never
        // clear link_ or emit gameEnded.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            socket->deleteLater();
            link_ = nullptr;
            emit gameEnded();
        });
        emit gameLinked();
    }
}

} // namespace pellamy::lobby
