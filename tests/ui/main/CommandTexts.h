/*
 * Each function returns one fixed box text, built fresh from literals on every call. The texts
 * that name a memo or a file splice the given title or path between fixed pieces without changing
 * it, so a test must pass exactly the string the program puts into its box. The reason texts near
 * the end are complete sentences, each ending in its own full stop.
 */
#pragma once

#include <QString>

// The texts of the boxes the memo commands show, written out once for every test of the main
// window: the tests compare the program's boxes with these, not with the program's own texts.

inline QString askSaveCurrent()
{
    return QStringLiteral("メモが変更されています。現在のメモを保存しますか？");
}
inline QString askSave()
{
    return QStringLiteral("メモが変更されています。保存しますか？");
}
inline QString enterTitle()
{
    return QStringLiteral("メモタイトルを入力してください");
}
inline QString noTitle()
{
    return QStringLiteral("メモタイトルがありません");
}
inline QString askOverwriteTitle()
{
    return QStringLiteral("同名タイトルが存在します。上書きしますか？");
}
inline QString askOverwrite()
{
    return QStringLiteral("上書きします。よろしいですか？");
}
inline QString overwritten()
{
    return QStringLiteral("上書き保存しました");
}
inline QString askOverwriteFile()
{
    return QStringLiteral("同名ファイルが存在します。上書きしますか？");
}
inline QString exported()
{
    return QStringLiteral("書き出し完了");
}
inline QString askRemove()
{
    return QStringLiteral("メモリストから削除しますか？");
}
inline QString noMemoSelected()
{
    return QStringLiteral("メモが選択されていません");
}
inline QString askRestore()
{
    return QStringLiteral("前回保存されなかったメモの変更があります。復元しますか？");
}
inline QString savingAs(const QString &title)
{
    // The title goes between corner brackets, with nothing trimmed or escaped.
    return QStringLiteral("「") + title + QStringLiteral("」として保存します");
}
inline QString notAFileName(const QString &title)
{
    return QStringLiteral("「") + title + QStringLiteral("」はファイル名に使用できません");
}
inline QString askDelete(const QString &title)
{
    // ASCII double quotes here, unlike the corner brackets of savingAs, so a comparison fails if
    // the two are swapped.
    return QStringLiteral("\"") + title + QStringLiteral("\"を削除します。よろしいですか？");
}
inline QString createError(const QString &path, const QString &reason)
{
    // The path stands in ASCII quotes and the reason follows the full stop directly, with no space
    // between them.
    return QStringLiteral("ファイル \"") + path + QStringLiteral("\" を作成できません。") + reason;
}
inline QString openError(const QString &path, const QString &reason)
{
    // The path has no quotes; one space comes before the reason and one after it, so openError(p,
    // r) ends in r followed by a space.
    return QStringLiteral("ファイル ") + path + QStringLiteral(" は開けません。 ") + reason
        + QStringLiteral(" ");
}
inline QString streamWriteFailed()
{
    return QStringLiteral("ストリームへの書き込みに失敗しました");
}
inline QString accessDenied()
{
    return QStringLiteral("アクセスが拒否されました。");
}
inline QString fileNotFound()
{
    return QStringLiteral("指定されたファイルが見つかりません。");
}
inline QString nameTooLong()
{
    return QStringLiteral("ファイル名または拡張子が長すぎます。");
}
