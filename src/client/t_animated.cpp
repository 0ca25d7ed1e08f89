/*
 * Implements TAnimated, a widget that paints one frame of a horizontal strip and moves through the
 * frames on a QTimer. setPlay and setInterval create the timer only while the control plays with a
 * positive interval, and discardTimer removes it. Each timeout calls step, which moves the frame
 * through setFrame and stops playing at the strip's end unless looping. setFrame emits changeFrame
 * and asks for a repaint only when the shown frame changes. Mouse and drag events are passed on as
 * signals.
 */
#include "client/t_animated.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace pellamy::client {

TAnimated::TAnimated(QWidget* parent) : QWidget(parent) {
    resize(30, 30);
}

void TAnimated::setInterval(int ms) {
    if (ms == interval_)
        return;
    interval_ = ms;
    discardTimer();
    // An interval of 0 leaves a playing control without a timer; a later positive interval starts
    // it again.
    if (play_ && interval_ > 0)
        startTimer();
}

void TAnimated::setFrameCount(int count) {
    frameCount_ = std::max(1, count);
    if (frame_ >= frameCount_)
        setFrame(frameCount_ - 1);
}

void TAnimated::setFrame(int value) {
    // Example with 4 frames: -1 shows frame 3, 5 shows frame 1 and 4 wraps to frame 0.
    const int shown = value < 0 ? frameCount_ - 1 : value % frameCount_;
    if (shown == frame_)
        return;
    frame_ = shown;
    emit changeFrame();
    update();
}

void TAnimated::setBitMap(const QImage& strip) {
    // Shared with the caller until either side changes it: every tile of a number shows
    // the one decoded strip.
    strip_ = strip;
    // Only the height follows the strip. The width stays and sets how wide each frame is cut from
    // it.
    resize(width(), strip_.isNull() || strip_.height() == 0 ? 30 : strip_.height());
    update();
}

void TAnimated::setPlay(bool on) {
    if (on == play_)
        return;
    play_ = on;
    if (play_ && interval_ > 0)
        startTimer();
    else if (!play_)
        discardTimer();
}

void TAnimated::setTransparentColor(qint64 colour) {
    transparentColor_ = colour;
    update();
}

// Going past either end wraps through setFrame: forward from 3 to 0, and backward from 0 to -1,
// which is the last frame. So a looping control cycles. Example: with 4 frames playing forward
// from 0 and no looping, the control shows 1, 2, 3 and stops.
void TAnimated::step() {
    bool end;
    if (!reverse_) {
        setFrame(frame_ + 1);
        end = frame_ == frameCount_ - 1;
    } else {
        setFrame(frame_ - 1);
        end = frame_ == 0;
    }
    if (end && !loop_) {
        play_ = false;
        discardTimer();
    }
}

void TAnimated::startTimer() {
    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, &TAnimated::step);
    timer_->start(interval_);
}

void TAnimated::discardTimer() {
    if (!timer_)
        return;
    timer_->stop();
    // The step that ends the strip runs inside the timer's own signal.
    timer_->deleteLater();
    timer_ = nullptr;
}

void TAnimated::paintEvent(QPaintEvent*) {
    if (strip_.isNull())
        return;
    QImage picture = strip_.copy(width() * frame_, 0, width(), height());
    // The colour is stored as 0x00BBGGRR with red in the low byte, so 0x000000FF keys pure red.
    // Alpha is ignored in the comparison, and matching pixels take the control's background
    // colour.
    if (transparentColor_ >= 0) {
        const auto bgr = static_cast<quint32>(transparentColor_);
        const QRgb key = qRgb(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                              static_cast<int>((bgr >> 16) & 0xFF));
        const QRgb own = palette().color(backgroundRole()).rgb();
        // RGB32 lets each scan line be read as an array of QRgb values.
        picture = picture.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                if ((line[x] & 0xFFFFFF) == (key & 0xFFFFFF))
                    line[x] = own;
        }
    }
    QPainter painter(this);
    painter.drawImage(rect(), picture);
}

void TAnimated::mousePressEvent(QMouseEvent* event) {
    emit mouseDown(event->button(), event->position().toPoint());
}

void TAnimated::mouseMoveEvent(QMouseEvent* event) {
    emit mouseMove(event->position().toPoint());
}

void TAnimated::mouseReleaseEvent(QMouseEvent* event) {
    emit mouseUp(event->button(), event->position().toPoint());
}

void TAnimated::dragMoveEvent(QDragMoveEvent* event) {
    emit dragOver(event);
}

void TAnimated::dropEvent(QDropEvent* event) {
    emit dragDrop(event);
}

} // namespace pellamy::client
