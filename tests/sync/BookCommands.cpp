#include "tests/sync/BookCommands.h"

#include "platform/files/PlatformError.h"
#include "platform/richedit/MemoDocument.h"
#include "platform/richedit/RtfWriter.h"
#include "search/MemoText.h"
#include "store/FileStamp.h"
#include "store/ListFile.h"
#include "store/StorageLocations.h"

#include <QTextCursor>
#include <QTextDocument>

BookCommands::BookCommands(const QString &programFolder)
    : m_book(programFolder)
{
    m_book.makeMemoFolder();
    if (m_book.hasListFile())
        m_book.takeListFile(ListFile::read(StorageLocations::openProgramFolder(programFolder),
                                           QStringLiteral("list")));
    // What the memo folder holds beyond the list is listed, as at the program's start.
    try {
        m_book.takeInFolder();
    } catch (const PlatformError &) {
    }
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
    const MemoBook::MemoSource memo {[&] { return fileOf(text); }, {}};
    // A memo file that stands is written over once the user agreed; otherwise the title is
    // listed with its new memo.
    return (m_book.memoExists(title) ? m_book.overwrite(title, memo) : m_book.saveNew(title, memo))
        .keptAs;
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
