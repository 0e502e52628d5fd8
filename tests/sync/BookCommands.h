#pragma once

#include "book/MemoBook.h"

#include <QString>
#include <QStringList>

#include <optional>

// The memo commands a person gives in the main window, made on a MemoBook the way the window's
// handlers make them, with every question answered yes: for tests that drive a program folder
// without a window (two folders kept in step by a synchronising service, say). The book calls
// of each command are made here and nowhere else in the tests.
class BookCommands
{
public:
    // The program started on the folder: the memo folder made, the list file read, the first
    // memo opened.
    explicit BookCommands(const QString &programFolder);

    // 保存: the text saved under the title, listed at the end when no memo file stands there;
    // one that stands is written over once the user agreed. Returns the title of another
    // version the book kept first, if any.
    std::optional<QString> save(const QString &title, const QString &text);
    // A memo picked in the list: its file read, the editor's memo is now that one.
    void load(const QString &title);
    // 上書き保存 of the open memo with the text.
    std::optional<QString> overwrite(const QString &text);
    // 削除 of the first entry with the title (letter case ignored).
    void remove(const QString &title);
    // The open memo saved under another title, then the entry it was read from deleted: how a
    // memo is renamed.
    void rename(const QString &from, const QString &to);

    // The list as the window shows it.
    const QStringList &titles() const { return m_book.titles(); }
    // The title's memo as the editor would show it, each line break one LF. Throws
    // PlatformError where the window shows the error box.
    QString memoText(const QString &title) const;
    // A memo file's text as the editor would show it, each line break one LF.
    static QString textOf(const QByteArray &memoFile);
    // A memo file's bytes holding the text, as the editor writes them.
    static QByteArray fileOf(const QString &text);

private:
    MemoBook m_book;
};
