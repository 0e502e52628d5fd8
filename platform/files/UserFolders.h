#pragma once

#include <QString>

// The user's own folders, as the XDG base directories name them: the variable when it holds an
// absolute path, else its folder below the user's home. The memos' data folder is below HOME,
// where ./run installs the program too, so that both find the same memos. The program's own
// state and cache folders are below the home the system's user database names (not HOME, which
// su may leave pointing at another user's home). A folder is empty when its variable is unset
// and no home is known.
namespace UserFolders {

// $XDG_DATA_HOME, else $HOME/.local/share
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
