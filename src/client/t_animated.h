#pragma once
// TAnimated: a picture that shows one frame of a strip and steps through the frames on a
// timer. The board's tiles use it to slide their cover down over the number and back up.
//
// The strip holds the frames side by side, each as wide as the control and as high as
// the strip. The step timer exists only while the control plays, so a stopped tile
// costs nothing.

#include <QImage>
#include <QWidget>

class QTimer;

namespace pellamy::client {

class TAnimated : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Interval READ interval WRITE setInterval)
    Q_PROPERTY(int FrameCount READ frameCount WRITE setFrameCount)
    Q_PROPERTY(int Frame READ frame WRITE setFrame)
    Q_PROPERTY(QImage BitMap READ bitMap WRITE setBitMap)
    Q_PROPERTY(bool Play READ play WRITE setPlay)
    Q_PROPERTY(bool Reverse READ reverse WRITE setReverse)
    Q_PROPERTY(bool Loop READ loop WRITE setLoop)
    Q_PROPERTY(qint64 TransparentColor READ transparentColor WRITE setTransparentColor)

public:
    explicit TAnimated(QWidget* parent = nullptr);

    int interval() const { return interval_; }
    // Milliseconds between two steps; a playing control restarts its timer at the new pace.
    void setInterval(int ms);

    int frameCount() const { return frameCount_; }
    // At least one frame; a frame beyond the new count moves to the last one.
    void setFrameCount(int count);

    int frame() const { return frame_; }
    // A negative value shows the last frame, any other is taken modulo the frame count.
    void setFrame(int value);

    const QImage& bitMap() const { return strip_; }
    // Takes a copy of the strip; the control becomes as high as the strip (30 when empty).
    void setBitMap(const QImage& strip);

    bool play() const { return play_; }
    // Starting an already playing control changes nothing, so it keeps its timer.
    void setPlay(bool on);

    bool reverse() const { return reverse_; }
    void setReverse(bool on) { reverse_ = on; }

    bool loop() const { return loop_; }
    void setLoop(bool on) { loop_ = on; }

    // A colour 0x00BBGGRR of the strip that shows in the control's own background colour,
    // or a negative value for none.
    qint64 transparentColor() const { return transparentColor_; }
    void setTransparentColor(qint64 colour);

    // The running step timer, or null while stopped.
    QTimer* stepTimer() const { return timer_; }

    // One step of the timer: the next frame in the playing direction, stopping at the end
    // of the strip unless looping.
    void step();

signals:
    // The frame changed; emitted before the repaint.
    void changeFrame();
    void mouseDown(Qt::MouseButton button, QPoint position);
    void mouseMove(QPoint position);
    void mouseUp(Qt::MouseButton button, QPoint position);
    void dragOver(QDragMoveEvent* event);
    void dragDrop(QDropEvent* event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void startTimer();
    void discardTimer();

    int interval_ = 0;
    int frameCount_ = 1;
    int frame_ = 0;
    QImage strip_;
    bool play_ = false;
    bool reverse_ = false;
    bool loop_ = true;
    qint64 transparentColor_ = -1;
    QTimer* timer_ = nullptr;
};

} // namespace pellamy::client
