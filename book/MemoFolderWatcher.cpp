#include "book/MemoFolderWatcher.h"

#include "store/MemoFolder.h"
#include "store/MemoTitle.h"
#include "store/StorageLocations.h"

#include <QFileInfo>

MemoFolderWatcher::MemoFolderWatcher(const QString &programFolder, QObject *parent)
    : QObject(parent)
    , m_programFolder(programFolder)
    , m_memoFolder(StorageLocations::memoFolder(programFolder))
    , m_listFile(StorageLocations::listFile(programFolder))
{
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(defaultQuietPeriod);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &MemoFolderWatcher::noted);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &MemoFolderWatcher::noted);
    connect(&m_quiet, &QTimer::timeout, this, &MemoFolderWatcher::changed);
    arm();
}

void MemoFolderWatcher::arm()
{
    // A folder's watch ends with the folder: a memo folder deleted and made again, or one
    // made after the start, is watched from the next change of the program folder on. The
    // list file is watched as well for a writer that rewrites it in place, which changes no
    // folder; a list replaced by a rename is a new file, watched anew here.
    const QStringList watched = m_watcher.files() + m_watcher.directories();
    for (const QString &path : {m_programFolder, m_memoFolder, m_listFile, m_openMemoFile}) {
        if (!path.isEmpty() && !watched.contains(path) && QFileInfo::exists(path))
            m_watcher.addPath(path);
    }
}

void MemoFolderWatcher::openedSaved(const OpenMemo &memo, const QByteArray &)
{
    watchOpenMemo(memo);
}

void MemoFolderWatcher::openedUnsaved(const OpenMemo &memo, const QString &)
{
    watchOpenMemo(memo);
}

void MemoFolderWatcher::saved(const OpenMemo &memo)
{
    watchOpenMemo(memo);
}

void MemoFolderWatcher::watchOpenMemo(const OpenMemo &memo)
{
    QString file;
    if (!memo.title.isNull() && MemoTitle::canNameFile(memo.title)) {
        // Most memos' files bear their titles; another name is looked up in the folder.
        file = m_memoFolder + u'/' + memo.title;
        if (!QFileInfo::exists(file)) {
            file = m_memoFolder + u'/'
                + MemoFolder::memoName(StorageLocations::openMemoFolder(m_programFolder),
                                       memo.title);
        }
    }
    // A link there is no memo file this program reads: where it leads is nothing to watch.
    if (QFileInfo(file).isSymLink())
        file.clear();
    if (file == m_openMemoFile)
        return;
    if (!m_openMemoFile.isEmpty() && m_watcher.files().contains(m_openMemoFile))
        m_watcher.removePath(m_openMemoFile);
    m_openMemoFile = file;
    arm();
}

void MemoFolderWatcher::noted()
{
    arm();
    m_quiet.start();
}
