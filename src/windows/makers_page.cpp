/*
 * Gives the about link its target: a non-empty configured homepage goes through splitUrl,
 * otherwise the first manual path found on disk becomes an absolute file address.
 */
#include "windows/makers_page.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace pellamy::windows {

QStringList manualCandidates() {
    const QDir programs(QCoreApplication::applicationDirPath());
    QStringList candidates;
    // cleanPath folds any "." or ".." segments of the relative documentation folder, so the
    // candidate is a plain path even before the file exists.
    candidates << QDir::cleanPath(
        programs.filePath(PELLAMY_DOC_FROM_PROGRAMS "/" + QString(kManualName)));
    candidates << QDir(PELLAMY_SOURCE_DOCS).filePath(kManualName);
    return candidates;
}

TURL makersPage() {
    const QString configured = PELLAMY_HOMEPAGE;
    if (!configured.isEmpty())
        return splitUrl(configured.toStdString());
    const QStringList candidates = manualCandidates();
    QString manual = candidates.first();
    for (const QString& candidate : candidates)
        if (QFileInfo(candidate).isFile()) {
            manual = candidate;
            break;
        }
    return {QFileInfo(manual).absoluteFilePath().toStdString(), UrlType::File};
}

} // namespace pellamy::windows
