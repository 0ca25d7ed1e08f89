#pragma once
// Loads a JPEG picture (a file or a ":/" resource) into a QImage through libjpeg.

#include <QImage>
#include <QString>

namespace pellamy::platform {

// Returns a null image when the file cannot be read or is not a whole JPEG picture; the
// reason, naming the file, goes to *error when given.
QImage loadJpeg(const QString& path, QString* error = nullptr);

} // namespace pellamy::platform
