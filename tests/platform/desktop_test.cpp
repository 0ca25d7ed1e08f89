#include "platform/network_addresses.h"
#include "platform/profile_file.h"
#include "platform/single_instance.h"
#include "support/event_wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QLocalServer>
#include <QLocalSocket>
#include <QNetworkInterface>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace pellamy::platform;

namespace {

QByteArray slurp(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(ProfileFile, ReadsTheFileAsItIsNowAndWritesAtOnce) {
    QTemporaryDir dir;
    const QString path = dir.filePath("orbecklobby.ini");
    ProfileFile ini(path);
    EXPECT_EQ(ini.read("Pellamy", "Top"), std::nullopt);
    EXPECT_FALSE(QFile::exists(path));

    ini.write("Pellamy", "Top", "7");
    EXPECT_EQ(slurp(path), "[Pellamy]\nTop=7\n");

    // Another program changes the file between two of our accesses: nothing is cached.
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Lobby]\r\nName=Ann\r\n[PELLAMY]\r\ntop=8\r\n");
    }
    EXPECT_EQ(ini.read("Pellamy", "Top"), "8");
    ini.write("Pellamy", "Left", "9");
    EXPECT_EQ(slurp(path), "[Lobby]\r\nName=Ann\r\n[PELLAMY]\r\ntop=8\r\nLeft=9\r\n");
}

TEST(ProfileFile, AnEditOfManyKeysWritesTheFileOnceAndAnEmptyEditNotAtAll) {
    QTemporaryDir dir;
    const QString path = dir.filePath("orbecklobby.ini");
    ProfileFile ini(path);
    ini.edit([](ProfileStore&) {});
    EXPECT_FALSE(QFile::exists(path)) << "nothing to write creates no file";

    ini.edit([](ProfileStore& text) {
        text.write("Pellamy", "Top", "7");
        text.write("Pellamy", "Left", "9");
    });
    EXPECT_EQ(slurp(path), "[Pellamy]\nTop=7\nLeft=9\n");
    EXPECT_EQ(ini.snapshot().read("Pellamy", "Left"), "9");
    ini.edit([](ProfileStore& text) { text.write("Pellamy", "Top", "3"); });
    EXPECT_EQ(slurp(path), "[Pellamy]\nTop=3\nLeft=9\n");
}

TEST(ProfileFile, AFolderThatCannotBeWrittenIsReportedByName) {
    QTemporaryDir dir;
    ProfileFile ini(dir.filePath("missing/folder/orbecklobby.ini"));
    try {
        ini.write("Pellamy", "Top", "1");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("orbecklobby.ini"), std::string::npos) << e.what();
    }
}

TEST(SingleInstance, ALaterStartReachesTheFirstAndIsToldToEnd) {
    const QString name = QString("pellamy-test-%1").arg(QCoreApplication::applicationPid());
    EXPECT_FALSE(SingleInstance::signalRunningInstance(name));

    QWidget window;
    window.showMinimized();
    SingleInstance first(name);
    ASSERT_TRUE(first.claimed());
    first.setWindow(&window);
    SingleInstance second(name);
    EXPECT_FALSE(second.claimed());

    QSignalSpy spy(&first, &SingleInstance::activationRequested);
    EXPECT_TRUE(SingleInstance::signalRunningInstance(name));
    ASSERT_TRUE(pellamy::test::waitUntil([&] { return spy.count() == 1; }));
    EXPECT_FALSE(window.isMinimized());
}

// A later start with an invitation hands the link over as one line; what is not a request
// (anything, or too much of it) raises nothing and opens nothing.
TEST(SingleInstance, ALinkArrivesWholeAndNothingElseIsTakenForARequest) {
    const QString name = QString("pellamy-link-%1").arg(QCoreApplication::applicationPid());
    SingleInstance first(name);
    ASSERT_TRUE(first.claimed());
    QSignalSpy raised(&first, &SingleInstance::activationRequested);
    QSignalSpy links(&first, &SingleInstance::linkReceived);

    EXPECT_TRUE(SingleInstance::signalRunningInstance(name, "pellamy://10.0.0.5:7790"));
    ASSERT_TRUE(pellamy::test::waitUntil([&] { return links.count() == 1; }));
    EXPECT_EQ(links.at(0).at(0).toString(), "pellamy://10.0.0.5:7790");
    // A link with a line break cannot smuggle a second request.
    EXPECT_TRUE(SingleInstance::signalRunningInstance(name, "pellamy://x\nactivate\nopen y"));
    ASSERT_TRUE(pellamy::test::waitUntil([&] { return links.count() == 2; }));
    EXPECT_EQ(links.at(1).at(0).toString(), "pellamy://x activate open y");

    const QByteArray hostile[] = {"hello\n", "activatex\n", QByteArray(64 * 1024, 'a'),
                                  "open " + QByteArray(4000, 'b') + "\n"};
    for (const QByteArray& bytes : hostile) {
        QLocalSocket peer;
        peer.connectToServer(SingleInstance::socketPath(name));
        ASSERT_TRUE(peer.waitForConnected(2000));
        peer.write(bytes);
        peer.waitForBytesWritten(2000);
        pellamy::test::settle(100);
    }
    EXPECT_EQ(raised.count(), 2);
    EXPECT_EQ(links.count(), 2);
}

TEST(SingleInstance, ASocketLeftByADeadRunIsTakenOver) {
    const QString name = QString("pellamy-stale-%1").arg(QCoreApplication::applicationPid());
    {
        // A server that is gone without removing its socket file.
        QLocalServer stale;
        ASSERT_TRUE(stale.listen(SingleInstance::socketPath(name)));
        const QString file = stale.fullServerName();
        stale.close();
        QFile touch(file);
        ASSERT_TRUE(touch.open(QIODevice::WriteOnly));
    }
    SingleInstance guard(name);
    EXPECT_TRUE(guard.claimed());
}

// Sets an environment variable for one scope.
constexpr uid_t kAnotherUser = 65534; // nobody

class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnv() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

// Hands a file or folder (a link itself, not what it points to) to another user. Only
// root may; the tests that need it fail elsewhere, saying so.
void giveToAnotherUser(const QString& path) {
    ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), kAnotherUser, kAnotherUser), 0)
        << "this test hands files to another user and must run as root: " << std::strerror(errno);
}

// The guard once lived in the shared temp folder: while one user played, another user's
// start ended without a word.
TEST(SingleInstance, OneUsersGameDoesNotStopAnotherUsersStart) {
    QTemporaryDir first, second;
    const QString name = "kcebro";
    ScopedEnv runtime("XDG_RUNTIME_DIR", first.path().toUtf8());
    SingleInstance mine(name);
    ASSERT_TRUE(mine.claimed());
    EXPECT_EQ(SingleInstance::socketPath(name), first.filePath(name));
    ScopedEnv other("XDG_RUNTIME_DIR", second.path().toUtf8());
    EXPECT_FALSE(SingleInstance::signalRunningInstance(name));
    SingleInstance theirs(name);
    EXPECT_TRUE(theirs.claimed());
}

TEST(SingleInstance, WithoutARuntimeFolderItUsesAFolderOfTheUsersOwn) {
    QTemporaryDir temp;
    ScopedEnv runtime("XDG_RUNTIME_DIR", QByteArray());
    ScopedEnv tmp("TMPDIR", temp.path().toUtf8());
    const QString own = temp.filePath(QString("pellamy-%1").arg(::getuid()));
    EXPECT_EQ(SingleInstance::socketPath("kcebro"), own + "/kcebro");
    EXPECT_EQ(QFile::permissions(own) & 0x0077, 0) << "nobody else may write there";
    SingleInstance guard("kcebro");
    EXPECT_TRUE(guard.claimed());
}

TEST(SingleInstance, AGuardThatCannotBeSetUpLetsTheGameStartAndSaysWhy) {
    QTemporaryDir temp;
    ScopedEnv runtime("XDG_RUNTIME_DIR", QByteArray());
    ScopedEnv tmp("TMPDIR", temp.path().toUtf8());
    // Another user's file sits where the user's folder would be.
    const QString place = temp.filePath(QString("pellamy-%1").arg(::getuid()));
    QFile squatter(place);
    ASSERT_TRUE(squatter.open(QIODevice::WriteOnly));
    squatter.close();
    giveToAnotherUser(place);
    SingleInstance guard("kcebro");
    EXPECT_FALSE(guard.claimed());
    EXPECT_FALSE(guard.heldElsewhere()) << "nobody else runs: the start goes on";
    EXPECT_FALSE(guard.problem().isEmpty());
}

TEST(NamedMarker, OthersCanTestForItWhileItExists) {
    const QString name = QString("pellamy-marker-%1").arg(QCoreApplication::applicationPid());
    EXPECT_FALSE(SingleInstance::markerPresent(name));
    {
        NamedMarker marker(name);
        EXPECT_TRUE(SingleInstance::markerPresent(name));
    }
    EXPECT_FALSE(SingleInstance::markerPresent(name));
}

// A later start asks at once. A connection that sends no whole request is closed after a
// while, and no more than eight are held at once, so a program that opens connections
// and keeps them gets nowhere and holds nothing for long.
TEST(SingleInstance, SilentConnectionsAreClosedAndOnlyEightAreHeld) {
    const QString name = QString("pellamy-silent-%1").arg(QCoreApplication::applicationPid());
    auto open = [&](std::vector<std::unique_ptr<QLocalSocket>>& peers, int count) {
        for (int i = 0; i < count; ++i) {
            auto peer = std::make_unique<QLocalSocket>();
            peer->connectToServer(SingleInstance::socketPath(name));
            ASSERT_TRUE(peer->waitForConnected(2000));
            peer->write("activ"); // and never the rest of the line
            peer->flush();
            peers.push_back(std::move(peer));
        }
    };
    auto connected = [](const std::vector<std::unique_ptr<QLocalSocket>>& peers,
                        std::size_t first = 0) {
        return std::count_if(
            peers.begin() + static_cast<std::ptrdiff_t>(first), peers.end(),
            [](const auto& p) { return p->state() == QLocalSocket::ConnectedState; });
    };
    {
        // Waiting as long as the game does: the ninth and tenth are closed at once.
        SingleInstance guard(name);
        ASSERT_TRUE(guard.claimed());
        QSignalSpy raised(&guard, &SingleInstance::activationRequested);
        std::vector<std::unique_ptr<QLocalSocket>> peers;
        open(peers, 10);
        ASSERT_TRUE(pellamy::test::waitUntil([&] { return connected(peers) == 8; }));
        pellamy::test::settle(200);
        EXPECT_EQ(connected(peers), 8);
        EXPECT_EQ(connected(peers, 8), 0) << "the ninth and tenth are the ones closed";
        peers.clear();
        pellamy::test::settle(200);
        // With them gone, a start is heard again.
        EXPECT_TRUE(SingleInstance::signalRunningInstance(name));
        EXPECT_TRUE(pellamy::test::waitUntil([&] { return raised.count() == 1; }));
    }
    {
        // With the wait shortened, the silent ones are closed and the next start is heard.
        SingleInstance guard(name, nullptr, 300);
        ASSERT_TRUE(guard.claimed());
        QSignalSpy raised(&guard, &SingleInstance::activationRequested);
        std::vector<std::unique_ptr<QLocalSocket>> peers;
        open(peers, 8);
        EXPECT_TRUE(pellamy::test::waitUntil([&] { return connected(peers) == 0; }));
        EXPECT_TRUE(SingleInstance::signalRunningInstance(name));
        EXPECT_TRUE(pellamy::test::waitUntil([&] { return raised.count() == 1; }));
        EXPECT_EQ(raised.count(), 1) << "a part of a request is no request";
    }
    EXPECT_EQ(SingleInstance::kRequestTimeoutMs, 5000);
}

// Only a runtime folder that is the user's own, no link and closed to everybody else
// (mode 0700) holds the sockets; with any other the folder under the temp folder does.
TEST(SingleInstance, TheRuntimeFolderIsUsedOnlyWhenItIsTheUsersOwnAndClosed) {
    QTemporaryDir temp;
    ScopedEnv tmp("TMPDIR", temp.path().toUtf8());
    const QString fallback = temp.filePath(QString("pellamy-%1/kcebro").arg(::getuid()));
    struct Case {
        const char* name;
        std::function<void(const QString& path)> make;
        bool used;
    };
    auto folder = [](int mode) {
        return [mode](const QString& path) {
            ASSERT_EQ(::mkdir(QFile::encodeName(path).constData(), 0700), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)), 0);
        };
    };
    const Case cases[] = {
        {"the user's own, 0700", folder(0700), true},
        {"open to all, 0755", folder(0755), false},
        {"open to the group, 0770", folder(0770), false},
        {"enterable by all, 0711", folder(0711), false},
        {"writable by all, 01777", folder(01777), false},
        {"another user's, 0700",
         [&](const QString& path) {
             folder(0700)(path);
             giveToAnotherUser(path);
         },
         false},
        {"a link to a folder of the user's own",
         [&](const QString& path) {
             folder(0700)(path + "-target");
             ASSERT_TRUE(QFile::link(path + "-target", path));
         },
         false},
        {"a file", [](const QString& path) { QFile(path).open(QIODevice::WriteOnly); }, false},
        {"missing", [](const QString&) {}, false},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir parent;
        const QString runtime = parent.filePath(QString("runtime-%1").arg(index++));
        c.make(runtime);
        ScopedEnv env("XDG_RUNTIME_DIR", runtime.toUtf8());
        EXPECT_EQ(SingleInstance::socketPath("kcebro"),
                  c.used ? QDir(runtime).filePath("kcebro") : fallback);
    }
}

// The folder under the temp folder: made when missing, set right when it is the user's own
// but open to others or no folder at all (whatever others may have put into it goes, what
// is the user's stays), refused when it is somebody else's.
TEST(SingleInstance, TheFolderUnderTheTempFolderIsMadeSetRightOrRefused) {
    ScopedEnv runtime("XDG_RUNTIME_DIR", QByteArray());
    struct Case {
        const char* name;
        std::function<void(const QString& path)> make;
        bool refused;
    };
    auto folder = [](int mode) {
        return [mode](const QString& path) {
            ASSERT_EQ(::mkdir(QFile::encodeName(path).constData(), 0700), 0);
            // The user's own socket of an earlier run, and a file another user put there.
            QFile(path + "/pellamy").open(QIODevice::WriteOnly);
            QFile(path + "/kcebro").open(QIODevice::WriteOnly);
            giveToAnotherUser(path + "/kcebro");
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)), 0);
        };
    };
    const Case cases[] = {
        {"missing", [](const QString&) {}, false},
        {"missing, under a umask that keeps even the user out",
         [](const QString&) { ::umask(0277); }, false},
        {"the user's own, open to all, 0755", folder(0755), false},
        {"the user's own, writable by all, 0777", folder(0777), false},
        {"the user's own, writable by all, 01777", folder(01777), false},
        {"a link of the user's own",
         [](const QString& path) {
             ASSERT_EQ(::mkdir(QFile::encodeName(path + "-elsewhere").constData(), 0700), 0);
             ASSERT_TRUE(QFile::link(path + "-elsewhere", path));
         },
         false},
        {"a file of the user's own",
         [](const QString& path) { QFile(path).open(QIODevice::WriteOnly); }, false},
        {"another user's folder",
         [](const QString& path) {
             ASSERT_EQ(::mkdir(QFile::encodeName(path).constData(), 0700), 0);
             giveToAnotherUser(path);
         },
         true},
        {"another user's link",
         [](const QString& path) {
             ASSERT_EQ(::mkdir(QFile::encodeName(path + "-elsewhere").constData(), 0700), 0);
             ASSERT_TRUE(QFile::link(path + "-elsewhere", path));
             giveToAnotherUser(path);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir temp;
        ScopedEnv tmp("TMPDIR", temp.path().toUtf8());
        const QString own = temp.filePath(QString("pellamy-%1").arg(::getuid()));
        const mode_t umask = ::umask(022);
        ::umask(umask);
        c.make(own);
        QString why;
        const QString path = SingleInstance::socketPath("kcebro", &why);
        ::umask(umask);
        struct stat info {};
        ASSERT_EQ(::lstat(QFile::encodeName(own).constData(), &info), 0);
        if (c.refused) {
            EXPECT_TRUE(path.isEmpty());
            EXPECT_TRUE(why.contains("another user")) << why.toStdString();
            EXPECT_NE(info.st_uid, ::getuid()) << "somebody else's is left alone";
            continue;
        }
        EXPECT_EQ(path, own + "/kcebro") << why.toStdString();
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_uid, ::getuid());
        EXPECT_EQ(info.st_mode & 07777, 0700u);
        EXPECT_FALSE(QFileInfo::exists(own + "/kcebro")) << "another user's file is gone";
        if (QFileInfo::exists(own + "-elsewhere")) {
            EXPECT_TRUE(QFileInfo(own + "-elsewhere").isDir()) << "a link's target is left alone";
        }
        SingleInstance guard("kcebro");
        EXPECT_TRUE(guard.claimed()) << guard.problem().toStdString();
    }
}

// The machine's addresses are read from the system directly; Qt's list of the same
// interfaces is the witness: the same addresses, in the same order.
TEST(NetworkAddresses, AreTheAddressesQtListsForThisMachine) {
    std::vector<std::string> expected;
    for (const QNetworkInterface& face : QNetworkInterface::allInterfaces()) {
        const auto flags = face.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) ||
            !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : face.addressEntries()) {
            const QHostAddress ip = entry.ip();
            const bool v6 = ip.protocol() == QAbstractSocket::IPv6Protocol && ip.isGlobal() &&
                            !ip.isLinkLocal() && !ip.isMulticast();
            if (ip.isLoopback() || (ip.protocol() != QAbstractSocket::IPv4Protocol && !v6))
                continue;
            const std::string text = ip.toString().toStdString();
            if (std::find(expected.begin(), expected.end(), text) == expected.end())
                expected.push_back(text);
        }
    }
    ASSERT_FALSE(expected.empty()) << "this machine has no address beyond its loopback to compare";
    EXPECT_EQ(pellamy::platform::networkAddresses(), expected);
}
