#pragma once

#include <QByteArray>

#include <fcntl.h>

// An exclusive lock on a lock file, held while this lives: the file is opened (made 0600 when
// missing, never through a link at its name) and locked with flock, which the system lets go
// of when the program ends however it ends.
class FileLock
{
public:
    enum class Wait { No, UntilFree };

    // The lock file at the name in the open folder, or at a path with AT_FDCWD. Without
    // waiting, a lock another holds is not taken.
    FileLock(int folderFd, const QByteArray &name, Wait wait);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    bool isHeld() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
