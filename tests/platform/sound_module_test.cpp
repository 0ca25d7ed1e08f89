// The sound output is a module opened by the first sound, not with the program: a player
// that exists holds nothing of Qt Multimedia until it is asked for a sound, and that sound
// then plays like any other. A module that cannot be opened is named once on the standard
// error, and the player goes on silently with its state kept. A program of its own that
// does not link Qt Multimedia, so nothing else has loaded it before.

#include "platform/sound_player.h"
#include "support/event_wait.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <algorithm>
#include <dlfcn.h>

namespace pellamy::platform {
namespace {

bool loaded(const QString& file) {
    void* handle = dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return false;
    dlclose(handle);
    return true;
}

const QString kMultimedia = QStringLiteral("libQt6Multimedia.so.6");

TEST(SoundModule, IsOpenedByTheFirstSoundWhichThenPlays) {
    const QStringList candidates = soundModuleCandidates();
    ASSERT_EQ(candidates.size(), 1) << "the tests name the module of this build";
    const QString module = candidates.front();
    ASSERT_TRUE(QFile::exists(module)) << module.toStdString();
    ASSERT_FALSE(loaded(kMultimedia)) << "nothing in this program loads Qt Multimedia at start";

    SoundPlayer player;
    QSignalSpy started(&player, &SoundPlayer::started);
    EXPECT_FALSE(loaded(module)) << "a player that has played nothing holds no module";
    EXPECT_FALSE(loaded(kMultimedia));
    EXPECT_FALSE(player.outputOpened());

    ASSERT_TRUE(player.play(QStringLiteral("dice")));
    EXPECT_TRUE(player.outputOpened()) << player.outputProblem().toStdString();
    EXPECT_TRUE(player.outputProblem().isEmpty());
    EXPECT_TRUE(loaded(module));
    EXPECT_TRUE(loaded(kMultimedia));
    EXPECT_EQ(player.current(), SoundPlayer::sourceFor("dice"));
    ASSERT_EQ(started.size(), 1);

    // The next sound cuts the first off through the same module, and a second player
    // shares the loaded module.
    ASSERT_TRUE(player.play(QStringLiteral("slide")));
    EXPECT_EQ(player.current(), SoundPlayer::sourceFor("slide"));
    SoundPlayer second;
    ASSERT_TRUE(second.play(QStringLiteral("wave3"), SoundPlayer::Gate::Bypass));
    EXPECT_TRUE(second.outputOpened());
    pellamy::test::settle(50); // whatever the audio backend reports later must not crash
    player.stop();
    EXPECT_TRUE(player.current().isEmpty());
}

TEST(SoundModule, AModuleThatCannotBeOpenedLeavesTheSoundsSilentAndSaysWhy) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString notElf = dir.filePath(QStringLiteral("libpellamy-sound.so"));
    {
        QFile file(notElf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a shared object\n");
    }
    Dl_info core{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&qVersion), &core), 0);
    const QString notModule = QString::fromLocal8Bit(core.dli_fname);
    const struct {
        QString path;
        QString named; // what the reason must name
    } cases[] = {
        {dir.filePath(QStringLiteral("gone/libpellamy-sound.so")), QStringLiteral("gone")},
        {notElf, notElf},
        {notModule, QStringLiteral("pellamy_sound_output_create")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        SoundPlayer player(nullptr, c.path);
        QSignalSpy started(&player, &SoundPlayer::started);
        QSignalSpy cutOff(&player, &SoundPlayer::cutOff);
        testing::internal::CaptureStderr();
        ASSERT_TRUE(player.play(QStringLiteral("dice")));
        ASSERT_TRUE(player.play(QStringLiteral("slide")));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(player.outputOpened());
        EXPECT_TRUE(player.outputProblem().contains(c.named))
            << player.outputProblem().toStdString();
        // One line, however many sounds are asked for.
        EXPECT_EQ(said.rfind("pellamy: sounds are off: ", 0), 0u) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find(c.named.toStdString()), std::string::npos) << said;
        // The player keeps its state as without an audio device.
        EXPECT_EQ(player.current(), SoundPlayer::sourceFor("slide"));
        EXPECT_EQ(started.size(), 2);
        EXPECT_EQ(cutOff.size(), 1);
        player.stop();
        EXPECT_TRUE(player.current().isEmpty());
    }
    EXPECT_FALSE(loaded(kMultimedia));
}

} // namespace
} // namespace pellamy::platform
