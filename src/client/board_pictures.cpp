#include "client/board_pictures.h"

#include <QFile>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <functional>

#if __has_include("platform/jpeg_image.h")
#include "platform/jpeg_image.h"
#define PELLAMY_HAVE_LIBJPEG 1
#endif

namespace pellamy::client::pictures {

namespace {

using Drawer = std::function<void(QPainter&, QSize)>;

QImage loadResource(const QString& path) {
    if (!QFile::exists(path))
        return {};
#ifdef PELLAMY_HAVE_LIBJPEG
    if (path.endsWith(".jpg"))
        return platform::loadJpeg(path);
#endif
    return QImage(path);
}

enum class Keep { Yes, No };

// The stored picture, or the drawn stand-in of the same size. Each is made once, unless it
// is not to be kept.
QImage picture(const QString& path, QSize size, const Drawer& draw, Keep keep = Keep::Yes) {
    static QHash<QString, QImage> cache;
    auto found = cache.constFind(path);
    if (found != cache.constEnd())
        return *found;
    QImage image = loadResource(path);
    // Kept in the format a pixmap on the screen uses, so the labels and pixmaps made from
    // it share the one decoded copy instead of converting one each.
    if (image.hasAlphaChannel())
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter, size);
    }
    if (keep == Keep::Yes)
        cache.insert(path, image);
    return image;
}

QFont arial(int pixels, bool bold = true) {
    QFont font("Arial");
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

void felt(QPainter& p, QSize s, QColor centre, QColor edge) {
    QRadialGradient gradient(s.width() / 2.0, s.height() / 3.0, s.width() * 0.75);
    gradient.setColorAt(0, centre);
    gradient.setColorAt(1, edge);
    p.fillRect(QRect(QPoint(), s), gradient);
}

void woodFrame(QPainter& p, QRectF r, qreal radius) {
    QLinearGradient wood(r.topLeft(), r.bottomLeft());
    wood.setColorAt(0, QColor(0x8a, 0x5a, 0x2e));
    wood.setColorAt(1, QColor(0x5c, 0x3a, 0x1c));
    p.setPen(QPen(QColor(0x2e, 0x1c, 0x0c), 2));
    p.setBrush(wood);
    p.drawRoundedRect(r.adjusted(1, 1, -1, -1), radius, radius);
}

void button(QPainter& p, QSize s, const QString& text) {
    QLinearGradient face(0, 0, 0, s.height());
    face.setColorAt(0, QColor(0xf3, 0xd9, 0x7a));
    face.setColorAt(1, QColor(0xb8, 0x86, 0x1e));
    p.setPen(QPen(QColor(0x4a, 0x30, 0x08), 1));
    p.setBrush(face);
    p.drawRoundedRect(QRectF(0.5, 0.5, s.width() - 1, s.height() - 1), 5, 5);
    p.setFont(arial(12));
    p.setPen(QColor(0x3a, 0x22, 0x04));
    p.drawText(QRect(QPoint(), s), Qt::AlignCenter, text);
}

} // namespace

QImage board() {
    // Not kept: the panel keeps the board dressed for its size, and the picture is needed
    // again only when that size changes (1 MB decoded, a few milliseconds to decode).
    return picture(
        ":/images/board_background.jpg", {702, 502},
        [](QPainter& p, QSize s) {
            felt(p, s, QColor(0x1f, 0x6b, 0x3a), QColor(0x0b, 0x33, 0x1a));
        },
        Keep::No);
}

QImage boardAt(QSize size, int pictureLeft) {
    const QImage base = board();
    const int width = std::max(size.width(), base.width());
    const int height = std::max(size.height(), base.height());
    const int in = std::clamp(pictureLeft, 0, width - base.width());
    if (width == base.width() && height == base.height())
        return base;
    // The frame with the shading it casts inside, and one plank of the floor: the planks
    // are 80 pixels high, so tiles of one plank continue the picture's own seams.
    constexpr int kFrame = 6;
    constexpr int kPlankTop = 340, kPlankHeight = 80;
    const int right = base.width() - kFrame, bottom = base.height() - kFrame;

    QImage out(width, height, QImage::Format_RGB32);
    QPainter p(&out);
    p.setBrushOrigin(kFrame, kPlankTop % kPlankHeight);
    p.fillRect(out.rect(), QBrush(base.copy(kFrame, kPlankTop, right - kFrame, kPlankHeight)));
    // Moved in from the left, the picture leaves its own left frame behind: the frame
    // belongs to the panel's edge, not to the middle of the floor.
    const int from = in > 0 ? kFrame : 0;
    p.drawImage(QPoint(in + from, 0), base, QRect(from, 0, right - from, bottom));
    // Where the picture's planks meet the floor's, the plank ends butt as a floor's do:
    // a dark joint and the light edge of the next plank.
    if (in > 0) {
        for (const int joint : {in + from, in + right}) {
            p.fillRect(QRect(joint - 1, kFrame, 1, bottom - kFrame), QColor(0x3a, 0x24, 0x10, 150));
            p.fillRect(QRect(joint, kFrame, 1, bottom - kFrame), QColor(0xff, 0xf0, 0xd0, 70));
        }
    }
    // The frame's straight runs stretched along the new edges, then its four corners.
    const QRect top(kFrame, 0, right - kFrame, kFrame), left(0, kFrame, kFrame, bottom - kFrame);
    p.drawImage(QRect(kFrame, 0, width - 2 * kFrame, kFrame), base, top);
    p.drawImage(QRect(kFrame, height - kFrame, width - 2 * kFrame, kFrame), base,
                top.translated(0, bottom));
    p.drawImage(QRect(0, kFrame, kFrame, height - 2 * kFrame), base, left);
    p.drawImage(QRect(width - kFrame, kFrame, kFrame, height - 2 * kFrame), base,
                left.translated(right, 0));
    p.drawImage(QPoint(0, 0), base, QRect(0, 0, kFrame, kFrame));
    p.drawImage(QPoint(width - kFrame, 0), base, QRect(right, 0, kFrame, kFrame));
    p.drawImage(QPoint(0, height - kFrame), base, QRect(0, bottom, kFrame, kFrame));
    p.drawImage(QPoint(width - kFrame, height - kFrame), base,
                QRect(right, bottom, kFrame, kFrame));
    return out;
}

QImage tilesBoard() {
    // Not kept: the one label showing it keeps it, converted for the screen.
    return picture(
        ":/images/tiles_board.jpg", {503, 120},
        [](QPainter& p, QSize s) {
            woodFrame(p, QRectF(QPoint(), s), 6);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x20, 0x12, 0x06, 150));
            p.drawRect(QRectF(6, 4, s.width() - 12, 90));
        },
        Keep::No);
}

QImage dicePanel() {
    return picture(":/images/dicepanel.png", {505, 121}, [](QPainter& p, QSize s) {
        woodFrame(p, QRectF(QPoint(), s), 10);
        QRectF tray(8, 8, s.width() - 16, s.height() - 16);
        p.setPen(QPen(QColor(0x0b, 0x33, 0x1a), 1));
        p.setBrush(QColor(0x17, 0x55, 0x2e));
        p.drawRoundedRect(tray, 6, 6);
    });
}

QImage die(int face) {
    return picture(
        QString(":/images/dice%1.png").arg(face), {32, 32}, [face](QPainter& p, QSize s) {
            p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1));
            p.setBrush(QColor(0xfb, 0xf8, 0xee));
            p.drawRoundedRect(QRectF(1.5, 1.5, s.width() - 3, s.height() - 3), 6, 6);
            // Pip places on a 3 by 3 grid, by face.
            static const char* const layouts[] = {"", "4", "06", "048", "0268", "02468", "023568"};
            if (face < 1 || face > 6)
                return;
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x22, 0x22, 0x22));
            for (const char* c = layouts[face]; *c; ++c) {
                const int cell = *c - '0';
                p.drawEllipse(QPointF(8.5 + 7.5 * (cell % 3), 8.5 + 7.5 * (cell / 3)), 2.6, 2.6);
            }
        });
}

QImage mark(int glyph) {
    return picture(
        QString(":/images/mark%1.png").arg(glyph), {11, 15}, [glyph](QPainter& p, QSize) {
            const QColor colour = glyph == 1 ? QColor(0x3c, 0xc8, 0x3c) : QColor(0x80, 0x80, 0x00);
            p.setPen(QPen(colour.darker(170), 1));
            p.setBrush(colour);
            p.drawRoundedRect(QRectF(1.5, 1.5, 8, 12), 2, 2);
        });
}

QImage tileStrip(int tile) {
    return picture(QString(":/images/tile%1.png").arg(tile), {240, 91}, [tile](QPainter& p, QSize) {
        for (int k = 0; k < 5; ++k) {
            const QRectF frame(48.0 * k, 0, 48, 91);
            p.setPen(QPen(QColor(0x4a, 0x30, 0x10), 1));
            p.setBrush(QColor(0xf4, 0xe8, 0xc8));
            p.drawRect(frame.adjusted(0.5, 0.5, -0.5, -0.5));
            p.setFont(arial(30));
            p.setPen(QColor(0x3a, 0x22, 0x08));
            p.drawText(frame, Qt::AlignCenter, QString::number(tile));
            if (k > 0) {
                QLinearGradient cover(frame.topLeft(), frame.topRight());
                cover.setColorAt(0, QColor(0x7a, 0x16, 0x16));
                cover.setColorAt(0.5, QColor(0xa8, 0x2a, 0x22));
                cover.setColorAt(1, QColor(0x6a, 0x12, 0x12));
                p.setPen(QPen(QColor(0x3a, 0x08, 0x08), 1));
                p.setBrush(cover);
                p.drawRect(QRectF(frame.left() + 0.5, 0.5, 47, 91.0 * k / 4 - 1));
            }
        }
    });
}

QImage eyes() {
    return picture(":/images/eyes.png", {29, 10}, [](QPainter& p, QSize) {
        for (qreal x : {8.0, 21.0}) {
            p.setPen(QPen(Qt::black, 1));
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(x, 5), 6, 4);
            p.setBrush(Qt::black);
            p.drawEllipse(QPointF(x + 1.5, 5.5), 2, 2);
        }
    });
}

QImage turn() {
    return picture(":/images/turn.png", {16, 16}, [](QPainter& p, QSize) {
        QPainterPath arrow;
        arrow.moveTo(2, 2);
        arrow.lineTo(14, 8);
        arrow.lineTo(2, 14);
        arrow.closeSubpath();
        p.setPen(QPen(QColor(0x5a, 0x3a, 0x00), 1));
        p.setBrush(QColor(0xff, 0xcc, 0x22));
        p.drawPath(arrow);
    });
}

QImage buttonRoll() {
    return picture(":/images/button_roll.png", {97, 19},
                   [](QPainter& p, QSize s) { button(p, s, "Roll Dice"); });
}

QImage buttonStart() {
    return picture(":/images/button_start.png", {97, 19},
                   [](QPainter& p, QSize s) { button(p, s, "Start Game"); });
}

QImage brand() {
    return picture(":/images/brand.png", {285, 28}, [](QPainter& p, QSize s) {
        p.setFont(arial(22));
        p.setPen(QColor(0, 0, 0, 120));
        p.drawText(QRect(QPoint(2, 1), s), Qt::AlignRight | Qt::AlignVCenter, "Pellamy");
        p.setPen(QColor(0xf3, 0xd9, 0x7a));
        p.drawText(QRect(QPoint(), s), Qt::AlignRight | Qt::AlignVCenter, "Pellamy");
    });
}

} // namespace pellamy::client::pictures
