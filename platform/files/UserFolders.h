#pragma once

#include <QString>

// The user's own folders, as the XDG base directories name them: the variable when it holds an
// absolute path, else its folder below the user's home as the system's user database names it
// (not HOME, which su may leave pointing at another user's home). Each is empty when the
// variable is unset and the database has no entry for the user.
namespace UserFolders {

// $XDG_DATA_HOME, else ~/.local/share
QString dataHome();
// $XDG_STATE_HOME, else ~/.local/state
QString stateHome();
// $XDG_CACHE_HOME, else ~/.cache
QString cacheHome();

// What names a program folder among the user's folders: the first half of the SHA-256 of its
// canonical path (its absolute path when it doesn't exist), in hex. Spelt another way, the same
// folder has the same key.
QString programFolderKey(const QString &programFolder);

} // namespace UserFolders
