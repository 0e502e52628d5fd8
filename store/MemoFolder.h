#pragma once

#include "platform/files/FolderHandle.h"

#include <QByteArray>
#include <QString>

// Memo files in the memo folder. Memo file names ignore letter case, as on the system the
// memo folders come from, and that system drops the dots and spaces that end a file name:
// the memo file of a title is the existing file whose name equals the title, else one whose
// name differs from it only in letter case, else for a title that ends in dots or spaces the
// file named the title without them (exactly, else but for letter case), else the title.
//
// The folder may be written by others (a synchronised or shared folder): its names are data.
// Every file is named by its name in the open memo folder (StorageLocations::openMemoFolder),
// never by a path. A symbolic link there is never followed: it is no memo of another name,
// and at a title's own name it is a memo file that can't be opened; writes replace it rather
// than go through it. Through a memo folder that could not be opened (a link at "memo", a
// folder of another user) no memo file exists and every read fails.
namespace MemoFolder {

// The name in the folder of the title's memo file.
QString memoName(const FolderHandle &memoFolder, const QString &title);
// The name a memo of that title is read from. A title that can't name a file of its own in
// the folder (one holding a path, "." or "..") has no memo file: throws the open error of a
// missing file at its memo path, without looking there. The empty title names the folder
// itself, which no read takes for a memo file.
QString memoNameToRead(const FolderHandle &memoFolder, const QString &title);
// True only when something other than a directory stands at the title's memo file (a link
// or a fifo too: a memo file that can't be opened).
bool memoFileExists(const FolderHandle &memoFolder, const QString &title);

// The most bytes a memo file may hold: what the editor's text limit lets it show.
constexpr qint64 memoFileSizeLimit = 0x7FFFFFF0;
// The bytes of the memo file of that name: only a regular file reached through no symbolic
// link, and no more than memoFileSizeLimit bytes, whatever size the file claims. Throws
// PlatformError.
QByteArray readMemoFile(const FolderHandle &memoFolder, const QString &name);
// The bytes of the title's memo file (memoNameToRead, then readMemoFile). Throws.
QByteArray readMemo(const FolderHandle &memoFolder, const QString &title);

} // namespace MemoFolder
