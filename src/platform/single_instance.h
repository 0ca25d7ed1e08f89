#pragma once
// One running game per user session. The first instance listens on a local socket named
// "kcebro"; a later start connects to it, asks it to restore or raise its main window
// (one line, "activate"), or hands over the invitation link it was started with ("open "
// and the link), and ends before it creates any window. While the game runs a second local socket,
// "pellamy", stands as a marker that other programs (the lobby) can test for.
//
// The sockets live in the user's runtime folder (XDG_RUNTIME_DIR) when it is a folder of
// the user's own that nobody else may enter (mode 0700, not a symlink), or else in such a
// folder under the temp folder, made or set right when it is the user's and refused when
// it is somebody else's. So no other user can stop a start, answer in the game's name or
// read what a later start hands over.
//
// Whoever may connect gets little: a connection that has not sent its whole request within
// a few seconds is closed, and no more than a few are held at once.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

namespace pellamy::platform {

class LocalListener;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kGuardName = "kcebro";
    static constexpr const char* kMarkerName = "pellamy";

    // Asks a running instance to show itself, and to open `link` when one is given. True
    // when one answered: this start must end. Needs no application object, so it can run
    // before the toolkit is set up.
    static bool signalRunningInstance(const QString& name = kGuardName,
                                      const QByteArray& link = {});
    // The longest request line a running instance reads; a longer one is dropped.
    static constexpr int kRequestBytes = 1024;
    // How long a connection may take to send its request, and how many are held at once;
    // a connection past the limit is closed as it arrives.
    static constexpr int kRequestTimeoutMs = 5000;
    static constexpr int kMaxConnections = 8;

    // Claims the name (taking over a socket left behind by a crashed run). Needs the
    // application object. Returns false when another instance holds it.
    explicit SingleInstance(QString name = kGuardName, QObject* parent = nullptr,
                            int requestTimeoutMs = kRequestTimeoutMs);
    ~SingleInstance() override;
    bool claimed() const { return state_ == State::Claimed; }
    // Another running instance holds the name (as opposed to a guard that could not be
    // set up at all, with which the game starts anyway).
    bool heldElsewhere() const { return state_ == State::HeldElsewhere; }
    // Why the guard could not be set up, when it could not.
    QString problem() const { return problem_; }

    // Where the socket of a name lives for this user; empty (with the reason in *why) when
    // there is no folder that only this user can enter.
    static QString socketPath(const QString& name, QString* why = nullptr);
    // Whether a folder is the user's own, mode 0700 and no symlink, as the runtime folder
    // must be to be used.
    static bool isPrivateFolder(const QString& path);

    // The window that a later start restores (when minimised) or brings to the front.
    void setWindow(QWidget* window) { window_ = window; }

    // True while a program holds the "pellamy" marker.
    static bool markerPresent(const QString& name = kMarkerName);

signals:
    // A later start asked for the window (after it was restored or raised).
    void activationRequested();
    // A later start handed over an invitation link (after the window was raised).
    void linkReceived(const QString& link);

private:
    void onConnection(int fd);
    void handleRequest(const QByteArray& line);

    enum class State { Claimed, HeldElsewhere, Unavailable };

    std::unique_ptr<LocalListener> server_;
    QPointer<QWidget> window_;
    int requestTimeoutMs_;
    int connections_ = 0;
    State state_ = State::Unavailable;
    QString problem_;
};

// The named marker alone: a local socket that exists while the game runs.
class NamedMarker : public QObject {
    Q_OBJECT
public:
    explicit NamedMarker(QString name = SingleInstance::kMarkerName, QObject* parent = nullptr);
    ~NamedMarker() override;

private:
    std::unique_ptr<LocalListener> server_;
};

} // namespace pellamy::platform
