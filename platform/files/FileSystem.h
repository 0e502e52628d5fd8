#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class FolderHandle;

// Whole-file reads and writes, file and folder tests, as the program's platform offers them.
// Reads and writes throw PlatformError with the platform's message.
//
// Each operation comes in two forms: on a path, whose folder is found as the path says
// (links on the way followed), and on a name in an open folder (FolderHandle), which nothing
// renamed on the way to that folder since it was opened can steer elsewhere. A name there is
// one entry: a name holding a separator names no file. The messages of the second form name
// the folder's path joined with the name; a folder that could not be opened fails every read
// and write with its reason, and every test is false.
namespace FileSystem {

// How a read takes the name it is given. A file the user chose is read wherever a symbolic
// link there leads. A name in a folder that others can write (a memo, the list) is data, not
// a way elsewhere: only a regular file reached through no link is read, and a file that is
// anything else (a link, a folder, a device, a fifo) can't be opened.
enum class Links { Follow, Refuse };

// No limit on the bytes a read takes.
constexpr qint64 noSizeLimit = -1;

// "ファイル %s は開けません。 %s " when the file can't be opened, and
// "ストリームからの読み込みに失敗しました" when it can't be read or holds more than sizeLimit
// bytes (counted as read, whatever size the file claims).
QByteArray readWholeFile(const QString &path, Links links = Links::Follow,
                         qint64 sizeLimit = noSizeLimit);
QByteArray readWholeFile(const FolderHandle &folder, const QString &name, Links links,
                         qint64 sizeLimit = noSizeLimit);
// Takes each piece of a file as it is read, with the file's size as found when it was opened.
using PieceReader = std::function<void(QByteArrayView piece, qsizetype fileSize)>;
// Reads the file from its start to its end a piece at a time, keeping none of it: a long file
// is taken in without a copy of it all. Throws as readWholeFile.
void readPieces(const QString &path, const PieceReader &take, Links links = Links::Follow,
                qint64 sizeLimit = noSizeLimit);
void readPieces(const FolderHandle &folder, const QString &name, const PieceReader &take,
                Links links, qint64 sizeLimit = noSizeLimit);
// True when a regular file, reached through no symbolic link, stands there and holds exactly
// these bytes. Reads no further than the first difference and keeps no copy: a cheap test of
// whether a file is still as written.
bool fileHolds(const QString &path, QByteArrayView bytes);
bool fileHolds(const FolderHandle &folder, const QString &name, QByteArrayView bytes);

// Creates the file anew (or replaces it) with exactly these bytes, through an atomic
// replace: the bytes go to a new file in the same folder, made durable, which is then renamed
// over the name. A crash, a kill or a full disk leaves either the old or the new file. A
// symbolic link at the name is replaced itself, never written through. The new file is
// never readable by others, not even for a moment: it is created 0600 whatever the umask,
// and a replaced file's mode is given to it before its name is. A writable file in a folder
// that takes no new files is written in place.
// Throws the file-creation error when the file can't be created or replaced, and
// "ストリームへの書き込みに失敗しました" when the bytes can't be written.
void writeWholeFile(const QString &path, QByteArrayView bytes);
void writeWholeFile(const FolderHandle &folder, const QString &name, QByteArrayView bytes);
// Creates the file, 0600, with exactly these bytes only when nothing at all stands at the
// name (not even a dangling link); false, and nothing changed, when something does. The
// file appears whole or not at all. Throws as writeWholeFile.
bool writeNewFile(const QString &path, QByteArrayView bytes);
bool writeNewFile(const FolderHandle &folder, const QString &name, QByteArrayView bytes);

// True only for an existing file that is not a directory. With Links::Follow a symbolic link
// counts when its file can be read through it; with Links::Refuse anything at the name that
// is not a directory counts (a link or a fifo too: a file that can't be opened).
bool fileExists(const QString &path, Links links = Links::Follow);
// As fileExists with Links::Refuse.
bool fileExists(const FolderHandle &folder, const QString &name);
// True when anything at all stands at the name, a folder or a dangling link too.
bool anythingAt(const FolderHandle &folder, const QString &name);
// True only for an existing directory; symbolic links are followed.
bool directoryExists(const QString &path);
// Creates the directory and its missing parents, each with the mode 0700 whatever the
// umask; an existing one is left as it is. Reports only by its result.
bool createDirectories(const QString &path);
// Creates the folder of that name, 0700 whatever the umask, unless one stands there; a link at
// the name is neither followed nor replaced. True when a folder (not a link) stands there now.
bool createFolder(const FolderHandle &folder, const QString &name);
// Deletes the file; a failure is not reported and the file stays.
void deleteFile(const QString &path) noexcept;
void deleteFile(const FolderHandle &folder, const QString &name) noexcept;

// An entry of a folder as listed, without following it.
struct FolderEntry
{
    QString name;
    bool isLink = false;
    bool isDirectory = false;
};
// The folder's entries but "." and "..", in the order the system lists them; none when it
// can't be listed.
QList<FolderEntry> folderEntries(const FolderHandle &folder);
// What stands at a name, without following a link there.
struct FileStatus
{
    // A regular file: no link, folder, device, fifo or socket.
    bool isRegular = false;
    qint64 size = 0;
    // When it was last written, in milliseconds since the epoch.
    qint64 modifiedMs = 0;
};
// Nothing when nothing stands at the name (or the folder is not open).
std::optional<FileStatus> statusOf(const FolderHandle &folder, const QString &name);
// Gives the file the new name only when nothing stands there yet (not even a dangling link):
// false, and nothing changed, when something does. Where the file system can't rename that
// way, the file is linked under the new name and then unlinked from the old one. Throws the
// file-creation error of the new name when the rename fails otherwise.
bool renameNew(const FolderHandle &folder, const QString &from, const QString &to);
// The same from one folder into another on the same file system.
bool renameNew(const FolderHandle &fromFolder, const QString &from, const FolderHandle &toFolder,
               const QString &to);
// A fresh name for a file on its way to the name `name` in the same folder.
QByteArray pendingName(const QByteArray &name);
// The folder's own entries made durable, so that a rename into or out of it survives a crash;
// a failure changes nothing, as the system may still write them later.
void syncFolder(const FolderHandle &folder);
// When the entry of that name was last written (a link's own time, not its target's); invalid
// when there is none.
QDateTime lastModified(const FolderHandle &folder, const QString &name);

// The user's home folder as the system's user database names it: HOME may still be another
// user's after su. Empty when the database has no entry for this user.
QString userHomeFolder();

// The running program's own file, with symbolic links resolved, as the system reports it
// without Qt's help (so before the application object exists); empty when it can't tell.
QString executablePath();

// The system's reason text for an errno value, in Japanese for the common causes.
QString reasonText(int errorNumber);
QString openErrorMessage(const QString &path, int errorNumber);
QString createErrorMessage(const QString &path, int errorNumber);

} // namespace FileSystem
