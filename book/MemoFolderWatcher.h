#pragma once

#include "book/OpenMemoObserver.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>

// Tells when the program folder or its memo folder has changed on disk: another program (a
// synchronising service, say) wrote, replaced or deleted a file there. The folders are watched,
// not the files: a file replaced by a rename (every write of this program and of those
// services) would drop out of a watch on the file itself. A burst of changes is told once,
// after a quiet period with none. The memo folder is watched again when it is deleted and
// made anew. The open memo's file is watched as well, as the memo book tells which it is: a
// writer that rewrites a file in place changes no folder. What changed, and whether this
// program made the change itself, is the memo book's to find (MemoBook::refresh).
class MemoFolderWatcher : public QObject, public OpenMemoObserver
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultQuietPeriod {500};

    explicit MemoFolderWatcher(const QString &programFolder, QObject *parent = nullptr);

    void setQuietPeriod(std::chrono::milliseconds period) { m_quiet.setInterval(period); }

    // The memo the editor holds: its file, where there is one, is the one watched.
    void openedSaved(const OpenMemo &memo, const QByteArray &bytes) override;
    void openedUnsaved(const OpenMemo &memo, const QString &droppedId) override;
    void saved(const OpenMemo &memo) override;

signals:
    // Something changed in the folders, and nothing more for the quiet period.
    void changed();

private:
    // Every folder (and the list file, the open memo's file) not watched yet is watched,
    // where it stands.
    void arm();
    void noted();
    void watchOpenMemo(const OpenMemo &memo);

    QString m_programFolder;
    QString m_memoFolder;
    QString m_listFile;
    QString m_openMemoFile;
    QFileSystemWatcher m_watcher;
    QTimer m_quiet;
};
