#pragma once

#include <QString>

// The texts of the boxes the memo commands show, written out once for every command test:
// the tests compare the program's boxes with these, not with the program's own texts.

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
