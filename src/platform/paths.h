#pragma once
// Where the program keeps its files (settings, tally): the folder of the executable when
// it is writable, else the user's data folder. PELLAMY_HOME overrides both.

#include <QString>

namespace pellamy::platform::Paths {

QString dataDir();
// The file of that name in dataDir().
QString dataFile(const QString& name);

} // namespace pellamy::platform::Paths
