// The lobby download window inside the whole program: a solo start shows it over the
// game, and a completed download closes the main window once the installer has started.

#include "app/program.h"
#include "support/event_wait.h"
#include "support/http_test_server.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace pellamy {
namespace {

// PELLAMY_HOME is pointed at a fresh temporary folder before the application is prepared, so the
// settings file and the downloaded installer both live there and are thrown away with it.
TEST(DownloadInProgram, ASoloStartOffersTheLobbyAndTheInstallerEndsTheProgram) {
    QTemporaryDir home;
    // The old value is kept so it can be put back at the end. isNull tells an unset variable from
    // one set to an empty string, so the restore can unset it rather than leave it empty.
    const QByteArray saved = qgetenv("PELLAMY_HOME");
    qputenv("PELLAMY_HOME", home.path().toUtf8());
    app::Program::prepareApplication();

    test::HttpTestServer server;
    const QString args = QDir(home.path()).filePath("installer-args");
    // The served installer is a shell script that writes each argument it receives on its own line
    // into installer-args. That file is how the test sees that the installer started, and with
    // which switches.
    server.serveBody("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + args.toStdString() + "'\n");
    {
        QFile ini(QDir(home.path()).filePath("orbecklobby.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Pellamy]\nLobbyServer=127.0.0.1:" + QByteArray::number(server.port()) + "\n");
    }

    app::ProgramOptions options;
    options.hostPort = "0";
    options.processHooks = false;
    {
        app::Program program(options);
        windows::Tdownload& download = program.download();
        EXPECT_TRUE(download.isHidden()) << "created hidden";
        program.start();
        // The window is checked only once chat reports logged in, because the solo start is what
        // shows it over the game window.
        ASSERT_TRUE(test::waitUntil([&] { return program.chat().state().loggedin; }));
        EXPECT_TRUE(download.isVisible());
        EXPECT_TRUE(program.chat().isVisible());

        QTest::mouseClick(download.findChild<QPushButton*>("getbutton"), Qt::LeftButton);
        // The main window is already hidden when the click returns, but the installer runs in its
        // own process, so its arguments file is polled for.
        EXPECT_FALSE(program.chat().isVisible()) << "the main window's Exit ran";
        ASSERT_TRUE(test::waitUntil([&] {
            QFile f(args);
            return f.open(QIODevice::ReadOnly) && f.readAll() == "/SP-\n/silent\n/noicons\n";
        }));
        // finish runs while program still exists, before the block ends and destroys it.
        program.finish();
    }
    if (saved.isNull())
        qunsetenv("PELLAMY_HOME");
    else
        qputenv("PELLAMY_HOME", saved);
}

} // namespace
} // namespace pellamy
