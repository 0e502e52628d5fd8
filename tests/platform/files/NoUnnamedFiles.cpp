// Loaded into a test process ahead of the C library: plays a file system without unnamed
// files (O_TMPFILE), as network file systems are, and notes every file created with a mode
// that lets others in, at the moment of its creation.
//
// PENNROY_WIDE_CREATIONS names the file the notes are appended to, one "<mode> <path>" a line.

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using OpenAt = int (*)(int, const char *, int, ...);

OpenAt realOpenAt()
{
    static const auto real = reinterpret_cast<OpenAt>(::dlsym(RTLD_NEXT, "openat"));
    return real;
}

void noteIfWide(int fd)
{
    struct stat status;
    const char *log = std::getenv("PENNROY_WIDE_CREATIONS");
    if (fd < 0 || !log || ::fstat(fd, &status) != 0 || (status.st_mode & 077) == 0)
        return;
    char link[64];
    char path[4096] = "?";
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t size = ::readlink(link, path, sizeof path - 1);
    path[size > 0 ? size : 1] = '\0';
    const int out = realOpenAt()(AT_FDCWD, log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (out < 0)
        return;
    char line[4200];
    const int length
        = std::snprintf(line, sizeof line, "%04o %s\n", unsigned(status.st_mode & 07777), path);
    if (::write(out, line, size_t(length)) < 0) { }
    ::close(out);
}

int openIn(int folder, const char *path, int flags, mode_t mode)
{
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    const int fd = realOpenAt()(folder, path, flags, mode);
    if (flags & O_CREAT)
        noteIfWide(fd);
    return fd;
}

mode_t modeArgument(int flags, std::va_list arguments)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(arguments, int))
                                                                 : 0;
}

} // namespace

extern "C" {

int open(const char *path, int flags, ...)
{
    std::va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    return openIn(AT_FDCWD, path, flags, mode);
}

int open64(const char *path, int flags, ...)
{
    std::va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    return openIn(AT_FDCWD, path, flags, mode);
}

int openat(int folder, const char *path, int flags, ...)
{
    std::va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    return openIn(folder, path, flags, mode);
}

int openat64(int folder, const char *path, int flags, ...)
{
    std::va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    return openIn(folder, path, flags, mode);
}
}
