#pragma once

#include <QString>
#include <QStringList>

// Every text the windows show, character for character. Tests keep their own copies.
namespace UiTexts {

// A text between two straight double quotation marks, as the delete question and the
// not-found message name it.
inline QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Main window
inline QString titleLabel()
{
    return QStringLiteral("メモのタイトル");
}
inline QString newMemo()
{
    return QStringLiteral("新規メモ作成");
}
inline QString saveMemo()
{
    return QStringLiteral("メモに保存");
}
inline QString overwriteMemo()
{
    return QStringLiteral("メモを上書き保存");
}
inline QString deleteMemo()
{
    return QStringLiteral("メモを削除");
}
inline QString countCharacters()
{
    return QStringLiteral("文字数カウント");
}
inline QString search()
{
    return QStringLiteral("検索");
}
inline QString copyAll()
{
    return QStringLiteral("全体をクリップボードにコピー");
}
inline QString copySelection()
{
    return QStringLiteral("選択範囲をクリップボードにコピー");
}
inline QString exit()
{
    return QStringLiteral("終了");
}
inline QString fileMenu()
{
    return QStringLiteral("ファイル(&F)");
}
inline QString editMenu()
{
    return QStringLiteral("編集(&E)");
}
inline QString helpMenu()
{
    return QStringLiteral("ヘルプ(&H)");
}
inline QString readText()
{
    return QStringLiteral("テキストを読み込む");
}
inline QString undo()
{
    return QStringLiteral("元に戻す");
}
inline QString redo()
{
    return QStringLiteral("やり直し");
}
inline QString changeSize()
{
    return QStringLiteral("文字サイズを変更");
}
inline QString size8()
{
    return QStringLiteral("8pt");
}
inline QString size9()
{
    return QStringLiteral("9ot");
}
inline QString size10()
{
    return QStringLiteral("10pt（デフォルト）");
}
inline QString size11()
{
    return QStringLiteral("11pt");
}
inline QString size12()
{
    return QStringLiteral("12pt");
}
inline QString cut()
{
    return QStringLiteral("切り取り");
}
inline QString paste()
{
    return QStringLiteral("貼り付け");
}
inline QString versionInformation()
{
    return QStringLiteral("バージョン情報");
}
inline QString moveUp()
{
    return QStringLiteral("上へ");
}
inline QString moveDown()
{
    return QStringLiteral("下へ");
}
inline QString exportText()
{
    return QStringLiteral("テキストデータとして書き出し");
}
inline QString editorName()
{
    return QStringLiteral("メモ本文");
}
inline QString memoListName()
{
    return QStringLiteral("メモ一覧");
}

// Memo commands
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
inline QString notAFileName(const QString &title)
{
    return QStringLiteral("「") + title + QStringLiteral("」はファイル名に使用できません");
}
// A memo file that was written elsewhere since the editor read it: that version is kept.
// Memo files the list did not name, listed at its end: said once, on a line of the window,
// short enough for the line.
inline QString foundUnlistedMemos(int count)
{
    return QStringLiteral("一覧になかったメモを ") + QString::number(count)
        + QStringLiteral(" 件見つけ、一覧の最後に加えました。");
}
inline QString keptOtherVersion(const QString &title, const QString &copy)
{
    return QStringLiteral("「") + title
        + QStringLiteral("」は他の場所で変更されていました。その内容を「") + copy
        + QStringLiteral("」として残しました。");
}
// Listed memos whose files another program deleted: they left the memo list.
inline QString deletedElsewhere(const QStringList &titles)
{
    return QStringLiteral("「") + titles.join(QStringLiteral("」「"))
        + QStringLiteral("」は他の場所で削除されたため、一覧から外しました。");
}
// The open memo's file was changed elsewhere while the editor holds changes: a save keeps
// that version as a memo of its own (keptOtherVersion).
inline QString changedElsewhere(const QString &title)
{
    return QStringLiteral("「") + title
        + QStringLiteral(
               "」は他の場所で変更されました。保存すると、その内容を別のメモとして残します。");
}
inline QString savingAs(const QString &title)
{
    return QStringLiteral("「") + title + QStringLiteral("」として保存します");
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
inline QString askDelete(const QString &title)
{
    return quoted(title) + QStringLiteral("を削除します。よろしいですか？");
}
inline QString topmost()
{
    return QStringLiteral("最上段です");
}
inline QString bottommost()
{
    return QStringLiteral("最下段です");
}
inline QString noMemoSelected()
{
    return QStringLiteral("メモが選択されていません");
}
inline QString askOverwriteFile()
{
    return QStringLiteral("同名ファイルが存在します。上書きしますか？");
}
inline QString exported()
{
    return QStringLiteral("書き出し完了");
}
inline QString askRemoveFromList()
{
    return QStringLiteral("メモリストから削除しますか？");
}

// Editing and information commands
inline QString copied()
{
    return QStringLiteral("コピーしました");
}
inline QString characterCount(qsizetype count)
{
    return QString::number(count) + QStringLiteral("文字です");
}
inline QString version()
{
    return QStringLiteral("Pennroy / ver.1.5.1.0");
}

// Exit and frame presses
inline QString askExit()
{
    return QStringLiteral("終了します");
}
inline QString askClose()
{
    return QStringLiteral("終了しますか？");
}
inline QString iconPressed()
{
    return QStringLiteral("システムメニュー (アプリケーション) アイコンが押されました\r\n"
                          "マウスの左ボタンではメニューを表示しないようにしています\r\n"
                          "システムメニューを表示するにはマウスの右ボタンを押してください");
}

// Search window
inline QString searchCaption()
{
    return QStringLiteral("文字検索");
}
inline QString searchLabel()
{
    return QStringLiteral("検索文字");
}
inline QString searchAllMemos()
{
    return QStringLiteral("全てのメモから検索する");
}
inline QString executeSearch()
{
    return QStringLiteral("検索実行");
}
inline QString findNext()
{
    return QStringLiteral("次を検索");
}
inline QString noSearchText()
{
    return QStringLiteral("検索文字がありません");
}
inline QString notFound(const QString &searchText)
{
    return quoted(searchText) + QStringLiteral("は見つかりませんでした");
}
inline QString searchEnded()
{
    return QStringLiteral("検索終了");
}

// Drafts of unsaved changes
inline QString droppedChangesItem()
{
    return QStringLiteral("破棄した変更(&D)...");
}
inline QString droppedChanges()
{
    return QStringLiteral("破棄した変更");
}
inline QString openDraft()
{
    return QStringLiteral("開く");
}
inline QString closeWindow()
{
    return QStringLiteral("閉じる");
}
inline QString askRestoreDraft()
{
    return QStringLiteral("前回保存されなかったメモの変更があります。復元しますか？");
}
inline QString draftsNotKept()
{
    return QStringLiteral("変更の控えを保存できません");
}
// Shown while the program runs without the one-program guard: a second start for the same
// folder would run beside this one.
inline QString unguarded()
{
    return QStringLiteral("二重起動を防げません");
}
inline QString untitled()
{
    return QStringLiteral("(無題)");
}
// The restore question's second line: which memo, changed when.
inline QString restoreDetails(const QString &title, const QString &when)
{
    return QStringLiteral("「") + title + QStringLiteral("」 ") + when;
}
inline QString restoredDraft(const QString &when)
{
    return when + QStringLiteral("の変更を復元しました");
}
inline QString openedDraft(const QString &when)
{
    return when + QStringLiteral("の破棄した変更を開きました");
}
inline QString leftBehindUnreadable(const QString &reason)
{
    return QStringLiteral("前回保存されなかったメモの変更を読み込めません。") + reason;
}
inline QString removeDraft()
{
    return QStringLiteral("削除");
}
inline QString removeAllDrafts()
{
    return QStringLiteral("すべて削除");
}
inline QString askRemoveDraft()
{
    return QStringLiteral("選んだ変更を削除します。元に戻せません。よろしいですか？");
}
inline QString askRemoveAllDrafts()
{
    return QStringLiteral("破棄した変更をすべて削除します。元に戻せません。よろしいですか？");
}
inline QString noDroppedChanges()
{
    return QStringLiteral("破棄した変更はありません");
}
inline QString today()
{
    return QStringLiteral("今日");
}
// What dropped the changes, as an entry of 破棄した変更 names it.
inline QString causeNewMemo()
{
    return QStringLiteral("新規作成");
}
inline QString causeSwitch()
{
    return QStringLiteral("切り替え");
}
inline QString causeImport()
{
    return QStringLiteral("読み込み");
}
inline QString causeDelete()
{
    return QStringLiteral("削除");
}
inline QString causeExport()
{
    return QStringLiteral("書き出し");
}
inline QString causeSearch()
{
    return QStringLiteral("検索");
}
inline QString causeExit()
{
    return QStringLiteral("終了");
}
inline QString causeOpenDropped()
{
    return QStringLiteral("開く");
}
inline QString causeCrash()
{
    return QStringLiteral("異常終了");
}
inline QString causeDeletedMemo()
{
    return QStringLiteral("削除したメモ");
}
// What an entry of 破棄した変更 shows of the changes against the memo file they were made to.
// The first line changed or added, before it.
inline QString previewChangedLine()
{
    return QStringLiteral("変更行");
}
// A changed line with nothing on it.
inline QString previewEmptyLine()
{
    return QStringLiteral("（空行）");
}
// Lines removed: the line that follows them, before it.
inline QString previewAfterRemoved()
{
    return QStringLiteral("削除した行の次");
}
inline QString previewRemovedAtEnd()
{
    return QStringLiteral("末尾の行を削除");
}
inline QString previewFormatsOnly()
{
    return QStringLiteral("書式のみ変更");
}
inline QString previewUnchanged()
{
    return QStringLiteral("本文の変更なし");
}

} // namespace UiTexts
