#pragma once

#include <QString>

// Where the memo store lives, all derived from the executable's own path.
namespace StorageLocations {

// The executable's path without its last component; "/" itself when the executable lies
// in the root, so that paths joined from it hold a doubled separator.
QString programDirectory(const QString &executablePath);
// Plain joining with "/": nothing is normalised.
QString join(const QString &folder, const QString &name);
// programDirectory + "/memo"
QString memoFolder(const QString &programDirectory);
// programDirectory + "/list"
QString listFile(const QString &programDirectory);

} // namespace StorageLocations
