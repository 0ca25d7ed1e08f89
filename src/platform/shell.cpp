/*
 * Hands a target either to a detached process or to the desktop's URL handler, choosing by what
 * the file on disk is.
 */
#include "platform/shell.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace pellamy::platform::Shell {

bool open(const QString& target, const QString& params) {
    if (target.isEmpty())
        return false;
    QFileInfo file(target);
    if (file.isFile() && file.isExecutable())
        return QProcess::startDetached(file.absoluteFilePath(), QProcess::splitCommand(params));
    QUrl url;
    if (file.exists())
        url = QUrl::fromLocalFile(file.absoluteFilePath());
    else if (target.startsWith("www.", Qt::CaseInsensitive))
        url = QUrl("http://" + target);
    else
        url = QUrl(target);
    if (!url.isValid())
        return false;
    return QDesktopServices::openUrl(url);
}

bool openDownloaded(const QString& path, const QString& params) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(4);
    file.close();
    // The first four bytes decide: the ELF magic or "#!" marks a native program.
    const bool native = head.startsWith("\x7f"
                                        "ELF") ||
                        head.startsWith("#!");
    // The desktop's handler gets no parameters; it decides how such a file is opened.
    if (!native)
        return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    // Owner execute bits are added before starting; if that fails, nothing is started.
    if (!file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeUser))
        return false;
    return QProcess::startDetached(QFileInfo(path).absoluteFilePath(),
                                   QProcess::splitCommand(params));
}

} // namespace pellamy::platform::Shell
