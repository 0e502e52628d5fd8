#include "tests/sync/BookCommands.h"

#include "platform/files/PlatformError.h"
#include "platform/richedit/MemoDocument.h"
#include "platform/richedit/RtfWriter.h"
#include "search/MemoText.h"
#include "store/FileStamp.h"
#include "store/ListFile.h"
#include "store/StorageLocations.h"

#include <QScopeGuard>
#include <QTextCursor>
#include <QTextDocument>

BookCommands::BookCommands(const QString &programFolder)
    : m_book(programFolder)
{
    m_book.makeMemoFolder();
    if (!m_book.hasListFile())
        return;
    m_book.takeListFile(
        ListFile::read(StorageLocations::openProgramFolder(programFolder), QStringLiteral("list")));
    // The window shows the first memo at once; a file it can't read leaves the editor empty.
    if (!m_book.titles().isEmpty()) {
        try {
            load(m_book.titles().constFirst());
        } catch (const PlatformError &) {
        }
    }
}

std::optional<QString> BookCommands::save(const QString &title, const QString &text)
{
    std::optional<QString> copy;
    if (m_book.memoExists(title)) {
        copy = writeMemo(title, text, true);
    } else {
        // The new entry goes when its file can't be written: the list never names a memo
        // without one.
        m_book.append(title);
        auto undoAppend = qScopeGuard([&] { m_book.removeAt(int(m_book.titles().size()) - 1); });
        copy = writeMemo(title, text, false);
        undoAppend.dismiss();
    }
    m_book.writeList();
    return copy;
}

void BookCommands::load(const QString &title)
{
    const QByteArray bytes = m_book.readMemo(title);
    m_book.opened(title, FileStamp::of(bytes));
}

std::optional<QString> BookCommands::overwrite(const QString &text)
{
    return save(m_book.openMemo().title, text);
}

void BookCommands::remove(const QString &title)
{
    const int index = m_book.indexOf(title);
    if (index < 0)
        throw PlatformError(QStringLiteral("no entry %1").arg(title));
    m_book.deleteMemo(index);
    m_book.openedNew();
}

void BookCommands::rename(const QString &from, const QString &to)
{
    load(from);
    save(to, memoText(from));
    // The old entry is picked, which opens it, and deleted.
    load(from);
    remove(from);
}

QString BookCommands::memoText(const QString &title) const
{
    return textOf(m_book.readMemo(title));
}

QString BookCommands::textOf(const QByteArray &memoFile)
{
    QString text = MemoText::collapsedText(memoFile);
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QByteArray BookCommands::fileOf(const QString &text)
{
    QTextDocument document;
    document.setUndoRedoEnabled(false);
    QTextCursor cursor(&document);
    cursor.setBlockCharFormat(MemoDocument::defaultCharFormat());
    cursor.insertText(text, MemoDocument::defaultCharFormat());
    return RtfWriter::write(&document);
}

std::optional<QString> BookCommands::writeMemo(const QString &title, const QString &text,
                                               bool overwriteConfirmed)
{
    std::optional<QString> copy = m_book.keepOtherVersion(title, overwriteConfirmed);
    m_book.writeMemo(title, fileOf(text));
    return copy;
}
