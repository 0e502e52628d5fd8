#pragma once

#include "platform/files/FolderHandle.h"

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
// The program folder and the memo folder opened for one operation or one command, as the
// user's own folders: a symbolic link at "memo" or at the program folder's own name is not
// followed, and a folder of another user is refused. Anyone who can write the program folder
// (a shared or synchronised one) could put either there, to steer the memo commands into the
// user's other files.
FolderHandle openProgramFolder(const QString &programDirectory);
FolderHandle openMemoFolder(const QString &programDirectory);
// Where a program installed for every user keeps memo/ and list, since its own folder is no
// user's: $XDG_DATA_HOME/pennroy, or ~/.local/share/pennroy when that is unset or not an
// absolute path, ~ the user's home as the user database names it (UserFolders). The same folder
// ./run installs the program into, so moving from one way of installing to the other keeps
// every memo.
QString userDataFolder();

} // namespace StorageLocations
