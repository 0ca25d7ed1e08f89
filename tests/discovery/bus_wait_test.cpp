// A session with Avahi waits for a system bus that is not there yet, without a timer:
// when a real D-Bus daemon comes up on the bus's socket, the session notices at once and
// goes on to wait for the Avahi daemon; when the bus goes and comes back, the same.
// (A program of its own: libdbus reads the bus's address once per process.)

#include "discovery/avahi_session.h"

#include "support/event_wait.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pellamy::discovery {
namespace {

using test::waitUntil;

// A D-Bus daemon of the test's own that takes every connection.
class Bus {
public:
    explicit Bus(const QString& folder) : folder_(folder) {
        QFile config(QDir(folder).filePath("bus.conf"));
        if (config.open(QIODevice::WriteOnly))
            config.write(QString("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus "
                                 "Configuration 1.0//EN\" \"http://www.freedesktop.org/"
                                 "standards/dbus/1.0/busconfig.dtd\">\n"
                                 "<busconfig><type>system</type>"
                                 "<listen>unix:path=%1</listen><auth>EXTERNAL</auth>"
                                 "<policy context=\"default\"><allow user=\"*\"/>"
                                 "<allow own=\"*\"/><allow send_destination=\"*\"/>"
                                 "<allow receive_sender=\"*\"/>"
                                 "<allow send_requested_reply=\"true\"/>"
                                 "<allow receive_requested_reply=\"true\"/>"
                                 "</policy></busconfig>\n")
                             .arg(socket())
                             .toUtf8());
    }
    ~Bus() { stop(); }
    QString socket() const { return QDir(folder_).filePath("bus/system_bus_socket"); }
    bool start() {
        QDir().mkpath(QDir(folder_).filePath("bus"));
        process_.setProcessChannelMode(QProcess::ForwardedChannels);
        process_.start("dbus-daemon", {"--config-file=" + QDir(folder_).filePath("bus.conf"),
                                       "--nofork", "--nopidfile"});
        return process_.waitForStarted(10000) &&
               waitUntil([&] { return QFile::exists(socket()); }, 10000);
    }
    void stop() {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            process_.waitForFinished(5000);
        }
    }

private:
    QString folder_;
    QProcess process_;
};

TEST(AvahiSession, ItWaitsForTheBusToAppearThenForTheDaemon) {
    ASSERT_FALSE(QStandardPaths::findExecutable("dbus-daemon").isEmpty())
        << "dbus-daemon is needed to show the wait for the system bus (scripts/deps.sh "
           "installs it)";
    QTemporaryDir folder;
    Bus bus(folder.path());
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + bus.socket()).toUtf8());
    EXPECT_EQ(AvahiSession::systemBusSocket(), bus.socket());

    AvahiSession session;
    session.start();
    EXPECT_EQ(session.state(), AvahiSession::State::NoBus);
    EXPECT_TRUE(session.problem().contains("system bus")) << session.problem().toStdString();

    ASSERT_TRUE(bus.start());
    // Its socket appearing is what wakes the session: no timer polls for it.
    EXPECT_TRUE(waitUntil([&] { return session.state() == AvahiSession::State::NoDaemon; }, 10000))
        << static_cast<int>(session.state()) << " " << session.problem().toStdString();
    EXPECT_EQ(session.problem().toStdString(), "no Avahi daemon is running");
    EXPECT_EQ(session.client(), nullptr);

    // The bus goes, and comes back.
    bus.stop();
    EXPECT_TRUE(waitUntil([&] { return session.state() == AvahiSession::State::NoBus; }, 10000));
    ASSERT_TRUE(bus.start());
    EXPECT_TRUE(waitUntil([&] { return session.state() == AvahiSession::State::NoDaemon; }, 15000))
        << static_cast<int>(session.state()) << " " << session.problem().toStdString();
    session.stop();
    EXPECT_EQ(session.state(), AvahiSession::State::Off);
}

} // namespace
} // namespace pellamy::discovery
