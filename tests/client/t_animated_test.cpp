// The animated tile: frame arithmetic, stepping to the end of the strip, and the step
// timer that exists only while playing.

#include "client/t_animated.h"

#include "support/event_wait.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace pellamy::client {
namespace {

// A strip whose frame k is filled with grey level 40 * k, so a grab shows the frame.
QImage strip(int frames, int width, int height) {
    // Frames sit side by side along x, frame k covering columns width*k up to width*(k+1)-1;
    // strip(5, 10, 20) is a 50x20 image whose frame 3 fills columns 30 to 39 with grey 120.
    QImage image(width * frames, height, QImage::Format_RGB32);
    QPainter painter(&image);
    for (int k = 0; k < frames; ++k)
        painter.fillRect(width * k, 0, width, height, QColor(40 * k, 40 * k, 40 * k));
    return image;
}

// Each entry is the frame shown after a step, never the starting frame, so a tile on frame 0
// stepped forward four times reads {1, 2, 3, 4}.
std::vector<int> steps(TAnimated& tile, int count) {
    std::vector<int> frames;
    for (int i = 0; i < count; ++i) {
        tile.step();
        frames.push_back(tile.frame());
    }
    return frames;
}

TEST(TAnimatedTest, StartsAsAStoppedThirtyPixelSquare) {
    TAnimated tile;
    EXPECT_EQ(tile.interval(), 0);
    EXPECT_EQ(tile.frameCount(), 1);
    EXPECT_EQ(tile.frame(), 0);
    EXPECT_FALSE(tile.play());
    EXPECT_FALSE(tile.reverse());
    EXPECT_TRUE(tile.loop());
    EXPECT_LT(tile.transparentColor(), 0);
    EXPECT_EQ(tile.size(), QSize(30, 30));
    EXPECT_EQ(tile.stepTimer(), nullptr);
}

TEST(TAnimatedTest, FrameWrapsNegativeToLastAndOverflowModulo) {
    TAnimated tile;
    tile.setFrameCount(5);
    QSignalSpy changed(&tile, &TAnimated::changeFrame);
    struct Case {
        int set, shown;
    };
    // Wrapping with five frames: -1 and -7 both show 4, 5 shows 0, 7 shows 2 and 14 shows 4.
    const Case cases[] = {{-1, 4}, {-7, 4}, {5, 0}, {7, 2}, {3, 3}, {14, 4}};
    for (const Case& c : cases) {
        tile.setFrame(c.set);
        EXPECT_EQ(tile.frame(), c.shown) << c.set;
    }
    // Six sets but five signals: -7 is the only set whose frame equals the one already shown,
    // since -1 put the tile on frame 4.
    EXPECT_EQ(changed.count(), 5); // 14 lands on the frame already shown
}

TEST(TAnimatedTest, StepsForwardAndBackToTheEndThenStops) {
    TAnimated tile;
    tile.setFrameCount(5);
    tile.setLoop(false);
    tile.setInterval(100);
    tile.setPlay(true);
    // With loop off, the step onto the last frame clears play and drops the timer, so no step runs
    // past frame 4.
    EXPECT_EQ(steps(tile, 4), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FALSE(tile.play());
    EXPECT_EQ(tile.stepTimer(), nullptr);

    // The backward run starts from frame 4, where the forward run stopped, and ends on frame 0 in
    // the same way.
    tile.setReverse(true);
    tile.setPlay(true);
    EXPECT_EQ(steps(tile, 4), (std::vector<int>{3, 2, 1, 0}));
    EXPECT_FALSE(tile.play());
}

TEST(TAnimatedTest, LoopCyclesInEitherDirection) {
    TAnimated tile;
    tile.setFrameCount(3);
    tile.setInterval(50);
    tile.setPlay(true);
    // Three frames loop 1, 2, 0 and on; turning reverse on at frame 1 continues 0, 2, 1, 0 with no
    // pause or reset.
    EXPECT_EQ(steps(tile, 7), (std::vector<int>{1, 2, 0, 1, 2, 0, 1}));
    EXPECT_TRUE(tile.play());
    tile.setReverse(true);
    EXPECT_EQ(steps(tile, 4), (std::vector<int>{0, 2, 1, 0}));
    tile.setPlay(false);
    EXPECT_EQ(tile.stepTimer(), nullptr);
}

TEST(TAnimatedTest, RestartWhilePlayingKeepsItsTimerAndTurns) {
    TAnimated tile;
    tile.setFrameCount(5);
    tile.setLoop(false);
    tile.setInterval(100);
    tile.setPlay(true);
    tile.step();
    tile.step();
    QTimer* timer = tile.stepTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 100);

    // Lifted while still going down: frame 4 shows at once, the old timer steps upward.
    tile.setReverse(true);
    tile.setFrame(4);
    tile.setPlay(true);
    // The timer made by the first setPlay(true) is the same object, still at 100 ms, only turning
    // the other way.
    EXPECT_EQ(tile.stepTimer(), timer);
    EXPECT_EQ(tile.frame(), 4);
    EXPECT_EQ(steps(tile, 4), (std::vector<int>{3, 2, 1, 0}));
    // Reaching frame 0 with loop off ends play, and that removes the kept timer too.
    EXPECT_EQ(tile.stepTimer(), nullptr);
}

TEST(TAnimatedTest, IntervalGovernsTheTimer) {
    TAnimated tile;
    tile.setFrameCount(5);
    tile.setPlay(true);
    EXPECT_TRUE(tile.play());
    // A timer exists only while play is set and the interval is above zero; changing the interval
    // while playing makes or removes it.
    EXPECT_EQ(tile.stepTimer(), nullptr); // no pace, no steps
    tile.setInterval(30);
    ASSERT_NE(tile.stepTimer(), nullptr);
    EXPECT_EQ(tile.stepTimer()->interval(), 30);
    tile.setInterval(0);
    EXPECT_EQ(tile.stepTimer(), nullptr);
}

TEST(TAnimatedTest, TimerStepsOnItsOwnAndStopsAtTheEnd) {
    TAnimated tile;
    tile.setFrameCount(5);
    tile.setLoop(false);
    tile.setInterval(1);
    QSignalSpy changed(&tile, &TAnimated::changeFrame);
    tile.setPlay(true);
    // A 1 ms interval steps on its own; waitUntil runs events until the non-looping tile stops
    // itself.
    ASSERT_TRUE(test::waitUntil([&] { return !tile.play(); }));
    EXPECT_EQ(tile.frame(), 4);
    // Four signals for the four moves from 0 to 4.
    EXPECT_EQ(changed.count(), 4);
    test::settle(20);
    // After events settle, no QTimer child is left on the tile.
    EXPECT_TRUE(tile.findChildren<QTimer*>().isEmpty());
}

TEST(TAnimatedTest, BitMapSetsHeightAndPaintsTheFrame) {
    TAnimated tile;
    tile.resize(10, 30);
    tile.setFrameCount(5);
    tile.setBitMap(strip(5, 10, 20));
    // The image height, 20, sets the tile height while the width keeps the 10 set before.
    EXPECT_EQ(tile.size(), QSize(10, 20));
    tile.setFrame(3);
    // Pixel (5, 10) lies in the shown frame; frame 3 is filled with grey 120.
    EXPECT_EQ(tile.grab().toImage().pixelColor(5, 10), QColor(120, 120, 120));

    tile.setTransparentColor(0x787878); // grey 120 in 0x00BBGGRR
    QPalette palette = tile.palette();
    palette.setColor(tile.backgroundRole(), QColor(1, 2, 3));
    tile.setPalette(palette);
    // The frame's colour now counts as transparent, so the background role colour shows through
    // instead.
    EXPECT_EQ(tile.grab().toImage().pixelColor(5, 10), QColor(1, 2, 3));

    tile.setBitMap(QImage());
    // An empty image puts the height back to 30; the width stays at 10.
    EXPECT_EQ(tile.height(), 30);
    EXPECT_EQ(tile.width(), 10);
}

TEST(TAnimatedTest, AnyMouseButtonIsAPress) {
    TAnimated tile;
    QSignalSpy pressed(&tile, &TAnimated::mouseDown);
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(3, 4), QPointF(3, 4), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&tile, &right);
    ASSERT_EQ(pressed.count(), 1);
    // The press signal carries the button, so a right click reaches listeners as Qt::RightButton.
    EXPECT_EQ(pressed[0][0].value<Qt::MouseButton>(), Qt::RightButton);
}

} // namespace
} // namespace pellamy::client
