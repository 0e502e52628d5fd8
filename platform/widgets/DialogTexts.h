#pragma once

#include "platform/widgets/Dialogs.h"

#include <QList>
#include <QString>

// Captions and button texts of the boxes, shared by the real boxes and the scripted ones
// so that both report the same thing.
namespace DialogTexts {

inline QString applicationTitle()
{
    return QStringLiteral("Pennroy");
}
inline QString systemBoxCaption()
{
    return QStringLiteral("確認");
}

inline QString questionCaption(DialogType type)
{
    switch (type) {
    case DialogType::Confirmation:
        return QStringLiteral("確認");
    case DialogType::Warning:
        return QStringLiteral("警告");
    case DialogType::Information:
        return QStringLiteral("情報");
    }
    return {};
}

inline QString buttonCaption(DialogButton button)
{
    switch (button) {
    case DialogButton::Yes:
        return QStringLiteral("はい(&Y)");
    case DialogButton::No:
        return QStringLiteral("いいえ(&N)");
    case DialogButton::Ok:
        return QStringLiteral("OK");
    case DialogButton::Cancel:
        return QStringLiteral("キャンセル");
    case DialogButton::None:
        break;
    }
    return {};
}

// The buttons in the order they stand in the question dialog: Yes, No, OK, Cancel.
inline QList<DialogButton> buttonsOf(ButtonSet set)
{
    switch (set) {
    case ButtonSet::YesCancel:
        return {DialogButton::Yes, DialogButton::Cancel};
    case ButtonSet::YesNo:
        return {DialogButton::Yes, DialogButton::No};
    case ButtonSet::Ok:
        return {DialogButton::Ok};
    }
    return {};
}

inline QList<DialogButton> buttonsOf(SystemButtons set)
{
    return set == SystemButtons::YesNo ? QList {DialogButton::Yes, DialogButton::No}
                                       : QList {DialogButton::Ok};
}

inline QString saveDialogCaption()
{
    return QStringLiteral("名前を付けて保存");
}
inline QString openDialogCaption()
{
    return QStringLiteral("開く");
}
// Full-width opening parenthesis, ASCII closing one: the filter's description as shown.
inline QString textFileFilterDescription()
{
    return QStringLiteral("テキストファイル（*.txt)");
}
inline QString textFilePattern()
{
    return QStringLiteral("*.txt");
}
inline QString textFileSuffix()
{
    return QStringLiteral("txt");
}

} // namespace DialogTexts
