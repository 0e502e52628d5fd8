#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

// Whole-file reads and writes, file and folder tests, as the program's platform offers them.
// Reads and writes throw PlatformError with the platform's message.
namespace FileSystem {

// "ファイル %s は開けません。 %s " when the file can't be opened or read.
QByteArray readWholeFile(const QString &path);
// Takes each piece of a file as it is read, with the file's size as found when it was opened.
using PieceReader = std::function<void(QByteArrayView piece, qsizetype fileSize)>;
// Reads the file from its start to its end a piece at a time, keeping none of it: a long file
// is taken in without a copy of it all. Throws as readWholeFile.
void readPieces(const QString &path, const PieceReader &take);
// True when the file can be read and holds exactly these bytes. Reads no further than the
// first difference and keeps no copy: a cheap test of whether a file is still as written.
bool fileHolds(const QString &path, QByteArrayView bytes);

// Creates the file anew (or replaces it) with exactly these bytes, through an atomic
// replace: a crash, a kill or a full disk leaves either the old or the new file. A new
// file gets the mode 0600 whatever the umask; a replaced one keeps its mode.
// Throws the file-creation error when the file can't be created or replaced, and
// "ストリームへの書き込みに失敗しました" when the bytes can't be written.
void writeWholeFile(const QString &path, QByteArrayView bytes);

// True only for an existing file that is not a directory; symbolic links are followed.
bool fileExists(const QString &path);
// True only for an existing directory; symbolic links are followed.
bool directoryExists(const QString &path);
// Creates the directory and its missing parents, each with the mode 0700 whatever the
// umask; an existing one is left as it is. Reports only by its result.
bool createDirectories(const QString &path);
// Deletes the file; a failure is not reported and the file stays.
void deleteFile(const QString &path) noexcept;

// The running program's own file, with symbolic links resolved, as the system reports it
// without Qt's help (so before the application object exists); empty when it can't tell.
QString executablePath();

// The system's reason text for an errno value, in Japanese for the common causes.
QString reasonText(int errorNumber);
QString openErrorMessage(const QString &path, int errorNumber);
QString createErrorMessage(const QString &path, int errorNumber);

} // namespace FileSystem
