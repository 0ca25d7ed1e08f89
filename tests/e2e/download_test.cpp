// The real program started without arguments, as the X server sees its windows: the
// lobby download window stands over the solo game, centred on the screen.

#include "game_process.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace pellamy::e2e;

namespace {

// One top-level window from xwininfo's tree. The id stays text in xwininfo's hex form so it can be
// passed back to `xwininfo -id` and matched inside xprop's output.
struct XWindow {
    QString id;
    QString title;
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
};

// Only standard output comes back. If a tool fails or is missing, the text is empty and the
// assertions that read it fail instead of the test crashing.
QString run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The top-level windows, the top-most first, as xwininfo lists them.
std::vector<XWindow> topLevelWindows() {
    const QString tree = run("xwininfo", {"-display", XServer::display(), "-root", "-children"});
    // A tree line such as `0x1200003 "Pellamy": ("pellamy" "Pellamy")  800x600+112+84  +112+84`
    // gives id 0x1200003, title Pellamy, 800, 600, 112 and 84. Offsets may be negative for windows
    // placed partly off screen.
    static const QRegularExpression line(
        R"re((0x[0-9a-f]+) "(.*)": \(.*\)\s+(\d+)x(\d+)\+(-?\d+)\+(-?\d+))re");
    std::vector<XWindow> windows;
    for (const QString& text : tree.split('\n')) {
        const QRegularExpressionMatch m = line.match(text);
        // Header lines and windows without a quoted name do not match and are skipped.
        if (m.hasMatch())
            windows.push_back({m.captured(1), m.captured(2), m.captured(3).toInt(),
                               m.captured(4).toInt(), m.captured(5).toInt(),
                               m.captured(6).toInt()});
    }
    return windows;
}

} // namespace

TEST(DownloadWindow, AStartWithoutArgumentsShowsItOverTheSoloGame) {
    Game game;
    game.start({});
    // Waits for the last line of the solo start, so that both windows exist before the tree is
    // read.
    ASSERT_TRUE(game.waitForChat("To view Quick Instructions press ctrl-i")) << game.report();
    EXPECT_EQ(game.chat().first(), "Loading Solo Game..Please wait.");

    const std::vector<XWindow> windows = topLevelWindows();
    // Returns the index in stacking order, where a smaller index is higher, or -1 when no window
    // passes the test.
    auto find = [&](auto&& test) {
        const auto it = std::find_if(windows.begin(), windows.end(), test);
        return it == windows.end() ? -1 : static_cast<int>(it - windows.begin());
    };
    const int download =
        find([](const XWindow& w) { return w.title.startsWith("Download The Orbeck Lobby"); });
    // The width check keeps only a sizeable window with this exact title, not a small one that
    // shares it.
    const int main = find([](const XWindow& w) { return w.title == "Pellamy" && w.width > 100; });
    ASSERT_GE(download, 0);
    ASSERT_GE(main, 0);
    // The list runs top-most first, so a smaller index means higher in the stack.
    EXPECT_LT(download, main) << "the download window is above the game";

    const XWindow& d = windows[download];
    const QString info = run("xwininfo", {"-display", XServer::display(), "-id", d.id});
    EXPECT_TRUE(info.contains("Map State: IsViewable")) << info.toStdString();
    // Centred on the 1024 by 768 screen.
    EXPECT_LE(std::abs(d.x + d.width / 2 - 512), 1);
    EXPECT_LE(std::abs(d.y + d.height / 2 - 384), 1);

    const QString props = run("xprop", {"-display", XServer::display(), "-id", d.id});
    // The game window's id must appear in exactly xwininfo's hex spelling, since this is a text
    // comparison.
    EXPECT_TRUE(props.contains("_NET_WM_STATE_ABOVE")) << props.toStdString();
    EXPECT_TRUE(props.contains("WM_TRANSIENT_FOR(WINDOW): window id # " + windows[main].id))
        << props.toStdString();

    // SIGTERM must end the run normally, with exit code 0.
    game.terminate();
    ASSERT_TRUE(game.waitForExit()) << game.report();
    EXPECT_EQ(game.exitCode(), 0);
}
