#include "platform/profile_file.h"
#include "platform/single_instance.h"
#include "support/event_wait.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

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
    // Something that is not a folder sits where the user's folder would be.
    QFile squatter(temp.filePath(QString("pellamy-%1").arg(::getuid())));
    ASSERT_TRUE(squatter.open(QIODevice::WriteOnly));
    squatter.close();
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
