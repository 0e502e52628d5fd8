#include "platform/files/PrivateFolder.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int walkFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Whether the group is the user's own private group, as systems that give each user a group
// of their own make it (and then a umask of 002, so that the user's folders are written by that
// group): the user's primary group, named as the user, with no one else named in it.
bool isUsersPrivateGroup(gid_t group)
{
    std::vector<char> buffer(16384);
    struct passwd user;
    struct passwd *foundUser = nullptr;
    if (::getpwuid_r(::getuid(), &user, buffer.data(), buffer.size(), &foundUser) != 0 || !foundUser
        || user.pw_gid != group)
        return false;
    const QByteArray userName(user.pw_name);
    std::vector<char> groupBuffer(65536);
    struct group entry;
    struct group *foundGroup = nullptr;
    if (::getgrgid_r(group, &entry, groupBuffer.data(), groupBuffer.size(), &foundGroup) != 0
        || !foundGroup || userName != entry.gr_name)
        return false;
    for (char **member = entry.gr_mem; member && *member; ++member) {
        if (userName != *member)
            return false;
    }
    return true;
}

// A folder on the way: root's or the user's, and written by no one else (its group only when
// that is the user's private group), or sticky: there others may add names but can't rename or
// remove the entry below, which is checked in turn.
bool isSafeAbove(const struct stat &status)
{
    if (!S_ISDIR(status.st_mode))
        return false;
    if (status.st_uid != 0 && status.st_uid != ::getuid())
        return false;
    if ((status.st_mode & S_ISVTX) != 0 || (status.st_mode & S_IWOTH) != 0)
        return (status.st_mode & S_ISVTX) != 0;
    return (status.st_mode & S_IWGRP) == 0 || isUsersPrivateGroup(status.st_gid);
}

bool isOwnPrivate(const struct stat &status)
{
    return S_ISDIR(status.st_mode) && status.st_uid == ::getuid()
        && (status.st_mode & 07777) == 0700;
}

// The folder's parent with its links resolved, then the folder's own name.
bool splitResolved(const QByteArray &path, QByteArray *parent, QByteArray *name)
{
    QByteArray trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith('/'))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf('/');
    if (!trimmed.startsWith('/') || slash < 0)
        return false;
    *name = trimmed.mid(slash + 1);
    if (name->isEmpty() || *name == "." || *name == "..")
        return false;
    const QByteArray above = slash == 0 ? QByteArray("/") : trimmed.left(slash);
    char *resolved = ::realpath(above.constData(), nullptr);
    if (!resolved)
        return false;
    *parent = resolved;
    std::free(resolved);
    return true;
}

} // namespace

namespace PrivateFolder {

int open(const QString &path)
{
    QByteArray parent;
    QByteArray name;
    if (!splitResolved(QFile::encodeName(path), &parent, &name))
        return -1;

    int fd = ::open("/", walkFlags);
    struct stat status;
    if (fd < 0 || ::fstat(fd, &status) != 0 || !isSafeAbove(status)) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    QList<QByteArray> steps = parent.split('/');
    steps.removeAll(QByteArray());
    steps.append(name);
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const int next = ::openat(fd, steps.at(i).constData(), walkFlags);
        ::close(fd);
        fd = next;
        if (fd < 0 || ::fstat(fd, &status) != 0)
            break;
        const bool last = i + 1 == steps.size();
        if (last ? !isOwnPrivate(status) : !isSafeAbove(status))
            break;
        if (last)
            return fd;
    }
    if (fd >= 0)
        ::close(fd);
    return -1;
}

bool isPrivate(const QString &path)
{
    const int fd = open(path);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace PrivateFolder
