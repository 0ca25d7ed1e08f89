#pragma once
// One running game per user session. The first instance listens on a local socket named
// "kcebro"; a later start connects to it, asks it to restore or raise its main window,
// and ends before it creates any window. While the game runs a second local socket,
// "pellamy", stands as a marker that other programs (the lobby) can test for.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLocalServer;

namespace pellamy::platform {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kGuardName = "kcebro";
    static constexpr const char* kMarkerName = "pellamy";

    // Asks a running instance to show itself. True when one answered: this start must end.
    // Needs no application object, so it can run before the toolkit is set up.
    static bool signalRunningInstance(const QString& name = kGuardName);

    // Claims the name (taking over a socket left behind by a crashed run). Needs the
    // application object. Returns false when another instance holds it.
    explicit SingleInstance(QString name = kGuardName, QObject* parent = nullptr);
    ~SingleInstance() override;
    bool claimed() const { return claimed_; }

    // The window that a later start restores (when minimised) or brings to the front.
    void setWindow(QWidget* window) { window_ = window; }

    // True while a program holds the "pellamy" marker.
    static bool markerPresent(const QString& name = kMarkerName);

signals:
    // A later start asked for the window (after it was restored or raised).
    void activationRequested();

private:
    void onConnection();

    QLocalServer* server_;
    QPointer<QWidget> window_;
    bool claimed_ = false;
};

// The named marker alone: a local socket that exists while the game runs.
class NamedMarker : public QObject {
    Q_OBJECT
public:
    explicit NamedMarker(QString name = SingleInstance::kMarkerName, QObject* parent = nullptr);
    ~NamedMarker() override;

private:
    QLocalServer* server_;
};

} // namespace pellamy::platform
