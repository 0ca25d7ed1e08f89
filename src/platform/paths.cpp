#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace pellamy::platform::Paths {

QString dataDir() {
    QString home = qEnvironmentVariable("PELLAMY_HOME");
    if (!home.isEmpty()) {
        QDir().mkpath(home);
        return QDir(home).absolutePath();
    }
    QString own = QCoreApplication::applicationDirPath();
    // An installed game keeps its users' files in their own folders, even where whoever
    // runs it (root, say) could write beside the program.
    const bool installed =
        !own.isEmpty() && QFileInfo::exists(QDir(own).filePath(PELLAMY_INSTALLED_MARK));
    if (!own.isEmpty() && !installed && QFileInfo(own).isWritable())
        return own;
    QString user = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir().mkpath(user);
    return user;
}

QString dataFile(const QString& name) {
    return QDir(dataDir()).filePath(name);
}

} // namespace pellamy::platform::Paths
