/*
 * Reads the whole file or resource into memory, passes the bytes to decodeJpeg and copies its RGB
 * rows into a QImage, so every failure (opening, decoding, allocating) ends as a null image and a
 * message naming the path.
 */
#include "platform/jpeg_image.h"

#include "platform/assets.h"
#include "platform/jpeg_decode.h"

#include <QFile>

#include <cstring>

namespace pellamy::platform {

namespace {
QImage fail(QString* error, const QString& text) {
    if (error)
        *error = text;
    return {};
}
} // namespace

QImage loadJpeg(const QString& path, QString* error) {
    initAssets();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    try {
        const DecodedJpeg picture =
            decodeJpeg({reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                        static_cast<std::size_t>(bytes.size())});
        QImage image(picture.width, picture.height, QImage::Format_RGB888);
        if (image.isNull())
            return fail(error, QStringLiteral("Not enough memory for %1").arg(path));
        // QImage pads each scanline to a multiple of four bytes, so rows are copied one at a time:
        // at width 702 the stride is 2106 while a scanline holds 2108.
        const std::size_t stride = std::size_t(picture.width) * 3;
        for (int y = 0; y < picture.height; ++y)
            std::memcpy(image.scanLine(y), picture.rgb.data() + stride * y, stride);
        // A success clears any message left by an earlier call.
        if (error)
            error->clear();
        return image;
    } catch (const JpegError& e) {
        return fail(error,
                    QStringLiteral("Cannot read %1: %2").arg(path, QString::fromUtf8(e.what())));
    }
}

} // namespace pellamy::platform
