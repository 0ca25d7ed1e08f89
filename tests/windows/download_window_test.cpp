// The lobby download window as a user works it, against a real HTTP server on loopback,
// with the data folder, the settings file and PATH of the test's own.

#include "windows/download_form.h"

#include "support/event_wait.h"
#include "support/http_test_server.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace pellamy::windows {
namespace {

// Sets an environment variable for the lifetime of the object and, when destroyed, restores the
// earlier value or unsets it if there was none.
class Environment {
public:
    Environment(const char* name, const QString& value) : name_(name), saved_(qgetenv(name)) {
        qputenv(name, value.toLocal8Bit());
    }
    ~Environment() {
        if (saved_.isNull())
            qunsetenv(name_);
        else
            qputenv(name_, saved_);
    }

private:
    // Only the pointer is stored, so the name must outlive the object; every use here passes a
    // string literal.
    const char* name_;
    QByteArray saved_;
};

// Because this function returns void, a failed ASSERT_TRUE returns only from writeFile and not
// from the calling test, which then goes on with the file unwritten.
void writeFile(const QString& path, const QByteArray& text, bool executable = false) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(text);
    file.close();
    // Only the owner's execute bit is added, which is enough for the test's own scripts to be
    // started from PATH or from the program's folder.
    if (executable)
        file.setPermissions(file.permissions() | QFile::ExeOwner);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // A missing or unreadable file reads as empty, so a poll comparing its contents simply fails
    // until the file exists.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class DownloadWindowTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so home_ exists before PELLAMY_HOME points at it,
    // and the window is built only after both.
    DownloadWindowTest() : homeVar_("PELLAMY_HOME", home_.path()) {
        // Message boxes are replaced by a recorder, so no test blocks on a modal box, and both
        // text and icon can be checked. messages and icons grow in step, one entry per box.
        window.setMessageShower([this](QMessageBox::Icon icon, const QString& text) {
            messages.push_back(text.toStdString());
            icons.push_back(icon);
        });
        // The exit command only counts, so the test process stays alive where the program would
        // end.
        window.setExitCommand([this] { ++exits; });
        window.show();
    }

    QString home(const QString& name = {}) const { return QDir(home_.path()).filePath(name); }
    QLabel* label(const char* name) const { return window.findChild<QLabel*>(name); }
    QString text(const char* name) const { return label(name)->text(); }
    QPushButton* button(const char* name) const { return window.findChild<QPushButton*>(name); }

    // Every call rewrites the settings file whole, so a setting from an earlier call does not
    // survive.
    void settings(const QByteArray& lines) {
        writeFile(home("orbecklobby.ini"), "[Pellamy]\n" + lines);
    }
    void pointAt(const test::HttpTestServer& server) {
        settings("LobbyServer=127.0.0.1:" + QByteArray::number(server.port()) + "\n");
    }

    // An installer that writes down its arguments, one a line, padded to `size` bytes.
    // Its first line is enough to run it, so a started partial file would be noticed.
    std::string installer(std::size_t size) const {
        // The padding adds lines of at most 60 bytes, 59 '#' and a newline, and the last line is
        // cut short to land exactly on size. For example, 1000 bytes fill up with full lines and
        // then one short line. A script already longer than size comes back unpadded.
        std::string script = "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" +
                             home("installer-args").toStdString() + "'\nexit 0\n";
        while (script.size() < size)
            script += std::string(std::min<std::size_t>(size - script.size(), 60) - 1, '#') + "\n";
        return script;
    }
    bool installerStarted() {
        // Waits 300 ms first, so an installer started asynchronously would have had time to write
        // its file before the check.
        test::settle(300);
        return QFile::exists(home("installer-args"));
    }
    // The data folder holds nothing but the settings file.
    QStringList leftovers() const {
        // Hidden files are listed too, so a partial download under a dot-name is still caught.
        QStringList files = QDir(home()).entryList(QDir::Files | QDir::Hidden);
        files.removeAll("orbecklobby.ini");
        return files;
    }

    void clickGet() { QTest::mouseClick(button("getbutton"), Qt::LeftButton); }

    QTemporaryDir home_;
    Environment homeVar_;
    Tdownload window;
    std::vector<std::string> messages;
    std::vector<QMessageBox::Icon> icons;
    int exits = 0;
};

TEST_F(DownloadWindowTest, ItOpensWithItsTextsAndIdleButtons) {
    EXPECT_EQ(window.windowTitle(), "Download The Orbeck Lobby");
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "a fixed-size window";
    EXPECT_EQ(text("Label1"), "Download The Orbeck Lobby Now to play this  and other exciting "
                              "games online with other players!");
    EXPECT_EQ(button("getbutton")->text(), "Download And Install The Orbeck Lobby Now");
    EXPECT_EQ(button("abortbutton")->text(), "Stop Download");
    EXPECT_EQ(button("Button1")->text(), "Play Solo Game");
    EXPECT_EQ(button("Button2")->text(), "Play with Others");
    EXPECT_EQ(text("label_closed"), "IS CLOSED");
    EXPECT_TRUE(button("getbutton")->isEnabled());
    EXPECT_TRUE(button("abortbutton")->isEnabled());
    EXPECT_EQ(text("infolabel"), "");
    EXPECT_EQ(text("infolabel3"), "");
    EXPECT_TRUE(label("infolabel2")->isHidden());

    QTest::mouseClick(button("Button1"), Qt::LeftButton);
    EXPECT_TRUE(window.isHidden());
    EXPECT_EQ(exits, 0);
}

TEST_F(DownloadWindowTest, ACompletedDownloadStartsTheInstallerSilentlyAndEndsTheProgram) {
    test::HttpTestServer server;
    // 150000 bytes is large enough that the body arrives over several data events, so the counter
    // is seen mid-transfer.
    const std::string body = installer(150000);
    server.serveBody(body);
    pointAt(server);

    std::vector<QString> loading;
    QString downloading;
    QString lastCount;
    platform::HttpClient& http = window.HttpCli1();
    // Each hook reads the labels as the client signals, capturing text that later steps overwrite.
    QObject::connect(&http, &platform::HttpClient::OnHeaderData,
                     [&] { loading.push_back(text("infolabel")); });
    QObject::connect(&http, &platform::HttpClient::OnDocBegin,
                     [&] { downloading = text("infolabel3"); });
    QObject::connect(&http, &platform::HttpClient::OnDocData, [&] {
        lastCount = text("infolabel");
        EXPECT_FALSE(button("getbutton")->isEnabled());
        EXPECT_TRUE(button("abortbutton")->isEnabled());
    });
    // The checks below follow the click with no waiting, so the click returns only after the
    // transfer and the hand-over to the installer are done.
    clickGet();

    // One dot is added per header event, and this response gives four of them.
    EXPECT_EQ(loading,
              (std::vector<QString>{"Loading.", "Loading..", "Loading...", "Loading...."}));
    EXPECT_EQ(downloading, "Downloading: orbsetup.exe");
    EXPECT_EQ(lastCount, "150000 bytes");
    EXPECT_EQ(text("infolabel"), "Received 150000 bytes");
    EXPECT_EQ(text("infolabel3"), "Installing");
    EXPECT_EQ(text("infolabel2"), "orbsetup.exe");
    EXPECT_EQ(readFile(home("orbsetup.exe")).toStdString(), body);
    // The streamed messages.front() is evaluated only when the check fails, that is, only when
    // messages is not empty.
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(exits, 1);
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(home("installer-args")); }));
    // The file can exist before the script has finished writing it, so the trailing newline is
    // waited for before the whole content is compared.
    ASSERT_TRUE(test::waitUntil([&] { return readFile(home("installer-args")).endsWith('\n'); }));
    EXPECT_EQ(readFile(home("installer-args")), "/SP-\n/silent\n/noicons\n");

    const std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    // rfind with position 0 only matches at the start, so this checks that the request line comes
    // first.
    EXPECT_EQ(requests[0].rfind("GET /lobby/orbsetup.exe HTTP/1.0\r\n", 0), 0u);
    EXPECT_NE(requests[0].find("\r\nUser-Agent: Mozilla/3.0 (compatible)\r\n"), std::string::npos);
    EXPECT_NE(
        requests[0].find("\r\nAccept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*"),
        std::string::npos);
}

TEST_F(DownloadWindowTest, AFailedDownloadSaysAbortedAndStartsNothing) {
    // Both redirect cases point at servers other than the one configured. elsewhere would serve a
    // valid installer, so following the redirect would look like success.
    const std::string body = installer(20000);
    // What a redirect must not reach: it would hand over the installer.
    test::HttpTestServer elsewhere;
    elsewhere.serveBody(body);
    struct Case {
        const char* name;
        std::function<void(test::HttpTestServer&)> serve;
    };
    const Case cases[] = {
        {"404", [](test::HttpTestServer& s) { s.serveNotFound(); }},
        {"cut mid-body", [&](test::HttpTestServer& s) { s.serveCut(body, 9000); }},
        {"silent from the start", [](test::HttpTestServer& s) { s.serveSilent(); }},
        {"silent in the middle of the body",
         [&](test::HttpTestServer& s) { s.serveHeld(body, 9000); }},
        {"redirected to another port",
         [&](test::HttpTestServer& s) { s.serveRedirect(elsewhere.url(kInstallerPath), body); }},
        {"redirected to a table's port",
         [&](test::HttpTestServer& s) {
             // Same host, different port: a redirect is refused even when only the port changes.
             s.serveRedirect("http://127.0.0.1:7772/lobby/orbsetup.exe", body);
         }},
    };
    // The program waits 60 s for a silent server; a test need not.
    window.HttpCli1().settings().silenceTimeoutMs = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::HttpTestServer server;
        c.serve(server);
        pointAt(server);
        // Should the download wait for ever, the server lets go and the checks fail.
        QTimer release;
        release.setSingleShot(true);
        bool released = false;
        QObject::connect(&release, &QTimer::timeout, [&] {
            released = true;
            server.release();
        });
        release.start(20000);
        clickGet();
        release.stop();
        EXPECT_FALSE(released) << "the download did not give up by itself";
        EXPECT_EQ(text("infolabel"), "Download Aborted");
        EXPECT_EQ(window.state(), DownloadState::Stopped);
        EXPECT_TRUE(button("getbutton")->isEnabled());
        EXPECT_FALSE(button("abortbutton")->isEnabled());
        EXPECT_NE(text("infolabel3"), "Installing");
        // A partial file must be gone after every kind of failure, including a cut or a held body
        // where some bytes were already written.
        EXPECT_EQ(leftovers(), QStringList()) << "no half file, under any name";
        EXPECT_FALSE(installerStarted());
        EXPECT_EQ(exits, 0);
        // A fresh server per case, with one request each, shows there was no retry and no redirect
        // followed back to the same server.
        EXPECT_EQ(server.requests().size(), 1u);
    }
    // elsewhere accepted no connection in any case, so neither redirect was followed.
    EXPECT_EQ(elsewhere.connections(), 0);
}

TEST_F(DownloadWindowTest, AServerThatNeverTakesTheConnectionEndsAborted) {
    test::UnansweredPort unanswered;
    settings("LobbyServer=127.0.0.1:" + QByteArray::number(unanswered.port()) + "\n");
    // The program waits 15 s for a connection; a test need not. Should it wait for ever,
    // the test stops the download itself and the checks fail.
    window.HttpCli1().settings().connectTimeoutMs = 300;
    QTimer stop;
    stop.setSingleShot(true);
    bool stopped = false;
    QObject::connect(&stop, &QTimer::timeout, [&] {
        stopped = true;
        // If the connect limit failed to fire, Abort would end the download after 20 s, and
        // stopped marks that this fallback was needed.
        window.HttpCli1().Abort();
    });
    stop.start(20000);
    clickGet();
    stop.stop();
    EXPECT_FALSE(stopped) << "the download did not give up by itself";
    EXPECT_EQ(text("infolabel"), "Download Aborted");
    // infolabel3 reads Download Aborted only after Stop Download was pressed, as the stop test
    // shows, so a timeout must leave it different.
    EXPECT_NE(text("infolabel3"), "Download Aborted") << "nobody pressed Stop Download";
    EXPECT_TRUE(button("getbutton")->isEnabled());
    EXPECT_EQ(leftovers(), QStringList());
    EXPECT_FALSE(installerStarted());
    EXPECT_EQ(exits, 0);
}

TEST_F(DownloadWindowTest, StopDownloadEndsTheDownloadAndStartsNothing) {
    test::HttpTestServer server;
    server.serveHeld(installer(30000), 5000);
    pointAt(server);
    QString infoAfterStop;
    QString info3AfterStop;
    bool clicked = false;
    // Only the first data event triggers the stop. The click is posted with a zero timer so that
    // it runs from the event loop mid-transfer, after the client's signal handler has returned,
    // not inside it.
    QObject::connect(&window.HttpCli1(), &platform::HttpClient::OnDocData, &window, [&] {
        if (clicked)
            return;
        clicked = true;
        QTimer::singleShot(0, &window, [&] {
            QTest::mouseClick(button("abortbutton"), Qt::LeftButton);
            infoAfterStop = text("infolabel");
            info3AfterStop = text("infolabel3");
        });
    });
    clickGet();

    // Right after Stop the label reads "Download has been aborted.", and once the transfer has
    // wound down it becomes "Download Aborted".
    EXPECT_EQ(infoAfterStop, "Download has been aborted.");
    EXPECT_EQ(info3AfterStop, "Download Aborted");
    EXPECT_EQ(text("infolabel"), "Download Aborted");
    EXPECT_EQ(text("infolabel3"), "Download Aborted");
    EXPECT_TRUE(button("getbutton")->isEnabled());
    EXPECT_FALSE(button("abortbutton")->isEnabled());
    EXPECT_EQ(leftovers(), QStringList());
    EXPECT_FALSE(installerStarted());
    EXPECT_EQ(exits, 0);

    // A new download starts afresh and completes.
    server.serveBody(installer(1000));
    clickGet();
    EXPECT_EQ(text("infolabel"), "Received 1000 bytes");
    EXPECT_EQ(exits, 1);
}

TEST_F(DownloadWindowTest, WithoutALobbyServerSetTheClickEndsAbortedAndFetchesNothing) {
    // The default server's name is reserved never to resolve.
    clickGet();
    EXPECT_EQ(text("infolabel"), "Download Aborted");
    EXPECT_TRUE(button("getbutton")->isEnabled());
    EXPECT_EQ(leftovers(), QStringList());
    EXPECT_EQ(exits, 0);

    // An invalid setting is reported in a box naming it. The first click showed none, so exactly
    // one message is expected.
    settings("LobbyServer=evil.example/other?\n");
    clickGet();
    EXPECT_EQ(text("infolabel"), "Download Aborted");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("evil.example/other?"), std::string::npos);
}

TEST_F(DownloadWindowTest, AFileThatCannotBeCreatedIsReportedAndNothingIsRequested) {
    test::HttpTestServer server;
    server.serveBody(installer(1000));
    pointAt(server);
    // The installer's name is taken by a folder that holds a file.
    QDir(home()).mkpath("orbsetup.exe");
    writeFile(home("orbsetup.exe/keep"), "x");
    clickGet();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(icons[0], QMessageBox::Critical);
    EXPECT_FALSE(messages[0].empty());
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(text("infolabel"), "");
    EXPECT_TRUE(button("getbutton")->isEnabled());
    EXPECT_EQ(exits, 0);
}

TEST_F(DownloadWindowTest, ClosingTheProgramDuringADownloadStopsItAndStartsNothing) {
    test::HttpTestServer server;
    server.serveHeld(installer(30000), 5000);
    pointAt(server);
    // The window is made a child of main, keeping its window flags, so that closing main is what
    // has to end the download.
    QWidget main;
    window.setParent(&main, window.windowFlags());
    main.show();
    window.show();
    // main is closed from a zero timer after the first data event, so the close lands
    // mid-transfer.
    QObject::connect(&window.HttpCli1(), &platform::HttpClient::OnDocData, &main,
                     [&] { QTimer::singleShot(0, &main, [&] { main.close(); }); });
    // Should the close not stop it, the body completes and the checks below fail.
    QTimer::singleShot(20000, [&] { server.release(); });
    // The click is queued to run inside exec, whose event loop runs until main's close ends it.
    QTimer::singleShot(0, [&] { clickGet(); });
    QApplication::exec();
    EXPECT_EQ(text("infolabel"), "Download Aborted");
    EXPECT_EQ(leftovers(), QStringList());
    EXPECT_FALSE(installerStarted());
    EXPECT_EQ(exits, 0);
    // The window goes back to no parent before main, a local, is destroyed; otherwise main would
    // delete the fixture's window as its child.
    window.setParent(nullptr, window.windowFlags());
}

TEST_F(DownloadWindowTest, PlayWithOthersOpensTheLobbyFoundOnPathOrSaysWhereToFindIt) {
    struct Case {
        const char* name;
        QByteArray setting;  // LobbyProgram line, if any
        QString installedAs; // the program put on PATH, if any
        bool opens;
    };
    // The last case shows that a LobbyProgram setting replaces the default name, so a lobby
    // installed under the default name is not used.
    const Case cases[] = {
        {"default name on PATH", "", "orbecklobby", true},
        {"named in the settings", "LobbyProgram=mylobby\n", "mylobby", true},
        {"nothing on PATH", "", "", false},
        {"another name on PATH", "LobbyProgram=mylobby\n", "orbecklobby", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir bin;
        // PATH holds only the temporary bin folder, so only the script placed there, if any, can
        // be found.
        Environment path("PATH", bin.path());
        const QString marker = home("lobby-started");
        // The marker is removed each round so a start from an earlier case is not counted.
        QFile::remove(marker);
        if (!c.installedAs.isEmpty())
            writeFile(QDir(bin.path()).filePath(c.installedAs),
                      "#!/bin/sh\necho started > '" + marker.toUtf8() + "'\n", true);
        settings(c.setting);
        messages.clear();
        exits = 0;
        QTest::mouseClick(button("Button2"), Qt::LeftButton);
        if (c.opens) {
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ(exits, 1);
            EXPECT_TRUE(test::waitUntil([&] { return QFile::exists(marker); }));
        } else {
            EXPECT_EQ(messages, std::vector<std::string>{
                                    "Please close the game and open the Orbeck Lobby using the "
                                    "icon on your desktop or using the your Window's start-up "
                                    "menu."});
            EXPECT_EQ(exits, 0);
            EXPECT_FALSE(window.isHidden());
        }
    }
}

TEST_F(DownloadWindowTest, PlayWithOthersFindsTheLobbyBesideTheProgramFirst) {
    // As a build (or an installed game) has it: the lobby in the program's own folder,
    // which need not be on PATH; one on PATH of the same name is not the one started.
    const QString name = QString("orbecklobby-test-%1").arg(QCoreApplication::applicationPid());
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(name);
    const QString marker = home("lobby-started");
    writeFile(beside, "#!/bin/sh\necho beside > '" + marker.toUtf8() + "'\n", true);
    QTemporaryDir bin;
    writeFile(QDir(bin.path()).filePath(name), "#!/bin/sh\necho path > '" + marker.toUtf8() + "'\n",
              true);
    Environment path("PATH", bin.path());
    settings("LobbyProgram=" + name.toUtf8() + "\n");
    // findLobby looks beside the program before PATH, so the copy beside the binary wins over the
    // one on PATH.
    EXPECT_EQ(Tdownload::findLobby(name), beside);
    QTest::mouseClick(button("Button2"), Qt::LeftButton);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(test::waitUntil([&] { return readFile(marker) == "beside\n"; }));
    // The file beside the binary is removed here, after the click, so the PATH lookup below can be
    // checked.
    QFile::remove(beside);
    // Without it there, PATH is looked at.
    EXPECT_EQ(Tdownload::findLobby(name), QDir(bin.path()).filePath(name));
    // A path is taken as it is.
    EXPECT_EQ(Tdownload::findLobby(QDir(bin.path()).filePath(name)),
              QDir(bin.path()).filePath(name));
    EXPECT_EQ(Tdownload::findLobby("/nonexistent/orbecklobby"), "");
}

} // namespace
} // namespace pellamy::windows
