/*
 * Builds the file error messages: two fixed stream failures, two functions that join a path and a
 * reason into an open or a create message, and the reasons that FileSystem's reasonText picks by
 * errno.
 */
#pragma once

#include <QString>

// The platform's own messages, character for character.
namespace ErrorTexts {

inline QString streamWriteFailed()
{
    return QStringLiteral("ストリームへの書き込みに失敗しました");
}
inline QString streamReadFailed()
{
    return QStringLiteral("ストリームからの読み込みに失敗しました");
}

inline QString fileOpenFailed(const QString &path, const QString &reason)
{
    // The path stands bare here and a space follows the reason, while fileCreateFailed below
    // quotes the path and adds nothing after the reason.
    return QStringLiteral("ファイル ") + path + QStringLiteral(" は開けません。 ") + reason
        + QStringLiteral(" ");
}
inline QString fileCreateFailed(const QString &path, const QString &reason)
{
    return QStringLiteral("ファイル \"") + path + QStringLiteral("\" を作成できません。") + reason;
}

// Reasons, as the Japanese system words them.
inline QString fileNotFound()
{
    return QStringLiteral("指定されたファイルが見つかりません。");
}
inline QString pathNotFound()
{
    return QStringLiteral("指定されたパスが見つかりません。");
}
inline QString accessDenied()
{
    return QStringLiteral("アクセスが拒否されました。");
}
inline QString diskFull()
{
    return QStringLiteral("ディスクに十分な空き領域がありません。");
}
inline QString writeProtected()
{
    return QStringLiteral("メディアは書き込み禁止になっています。");
}
inline QString nameTooLong()
{
    return QStringLiteral("ファイル名または拡張子が長すぎます。");
}
inline QString invalidName()
{
    return QStringLiteral(
        "ファイル名、ディレクトリ名、またはボリューム ラベルの構文が間違っています。");
}

} // namespace ErrorTexts
