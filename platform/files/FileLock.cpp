/*
 * Opens the lock file relative to the folder, creating it when missing, and takes an exclusive
 * flock; the descriptor is kept only when the lock is taken.
 */
#include "platform/files/FileLock.h"

#include <cerrno>

#include <sys/file.h>
#include <unistd.h>

FileLock::FileLock(int folderFd, const QByteArray &name, Wait wait)
{
    const int fd
        = ::openat(folderFd, name.constData(), O_CREAT | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const int operation = wait == Wait::UntilFree ? LOCK_EX : LOCK_EX | LOCK_NB;
    int locked;
    // A wait interrupted by a signal is retried.
    while ((locked = ::flock(fd, operation)) != 0 && errno == EINTR) { }
    if (locked != 0) {
        ::close(fd);
        return;
    }
    m_fd = fd;
}

FileLock::~FileLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // releases the lock
}
