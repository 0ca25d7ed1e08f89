/*
 * Appends lines to a log file and schedules a screenshot of the main window, each only when its
 * environment variable is set. Each variable is read once, on the first call, and kept in a static
 * for the rest of the run.
 */
#include "app/test_hooks.h"

#include "client/tchat.h"

#include <QFile>
#include <QTimer>

namespace pellamy::app {

void appendToChatLog(const std::string& line) {
    static const QString path = qEnvironmentVariable("PELLAMY_CHAT_LOG");
    if (path.isEmpty())
        return;
    QFile file(path);
    // The file is reopened in append mode for every line. If it cannot be opened, the line is
    // dropped without a report.
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        file.write(line.data(), static_cast<qint64>(line.size()));
        file.write("\n");
    }
}

void saveScreenshotsOf(client::Tchat& window) {
    static const QString shot = qEnvironmentVariable("PELLAMY_SCREENSHOT");
    if (shot.isEmpty())
        return;
    QObject::connect(&window, &client::Tchat::settingsLoaded, &window, [&window] {
        // The grab waits 700 ms after settingsLoaded. shot is static, so the lambda reaches it
        // without capturing it.
        QTimer::singleShot(700, &window, [&window] { window.grab().save(shot); });
    });
}

} // namespace pellamy::app
