#include "platform/shell.h"

#include <QDesktopServices>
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

} // namespace pellamy::platform::Shell
