#pragma once

#include <QString>

#include <cerrno>

// An open folder, through which files are named by their name in it alone (openat and the
// other *at calls): a folder swapped for a link after it was opened can't steer a read or a
// write elsewhere. A folder that can't be opened gives a handle that is not open: every
// operation through it fails with the error of the file it names, and reads or writes nothing.
//
// Held for one operation or one command, never for the run: a folder deleted and made again
// meanwhile is the new one at the next operation.
class FolderHandle
{
public:
    FolderHandle() = default;
    FolderHandle(FolderHandle &&other) noexcept;
    FolderHandle &operator=(FolderHandle &&other) noexcept;
    FolderHandle(const FolderHandle &) = delete;
    FolderHandle &operator=(const FolderHandle &) = delete;
    ~FolderHandle();

    // The folder at path, wherever symbolic links on the way lead: a folder the user chose.
    static FolderHandle open(const QString &path);
    // The user's own folder at path: the way to it is taken as the path says, but a symbolic
    // link at its own last name is not followed, and a folder owned by another user is
    // refused (as access denied).
    static FolderHandle openOwn(const QString &path);
    // The user's own folder of that name inside this one, under the same rule; path() is this
    // folder's path joined with the name.
    FolderHandle ownFolder(const QString &name) const;

    bool isOpen() const { return m_fd >= 0; }
    // The descriptor, opened only to name files through (O_PATH); -1 when not open.
    int fd() const { return m_fd; }
    // Why the folder is not open, as an errno value: a missing folder is ENOTDIR (the path
    // is not found), a link or a folder of another user EACCES. 0 when open.
    int error() const { return m_error; }
    // The folder's path as it was given, for messages.
    const QString &path() const { return m_path; }
    // The path of a file of that name in the folder, for messages.
    QString pathOf(const QString &name) const;

private:
    FolderHandle(const QString &path, int fd, int error);
    static FolderHandle openOwnIn(int parent, const QString &path, const QByteArray &name);

    QString m_path;
    int m_fd = -1;
    int m_error = ENOTDIR;
};
