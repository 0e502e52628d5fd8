#pragma once

#include <QString>

// The names the window frame gives its title bar, its buttons and its system menu, for the
// screen reader and as the menu's items.
namespace FrameTexts {

inline QString systemMenu()
{
    return QStringLiteral("システムメニュー");
}
inline QString titleBar()
{
    return QStringLiteral("タイトル バー");
}

// The title bar's buttons
inline QString minimise()
{
    return QStringLiteral("最小化");
}
inline QString maximise()
{
    return QStringLiteral("最大化");
}
inline QString restore()
{
    return QStringLiteral("元に戻す");
}
inline QString close()
{
    return QStringLiteral("閉じる");
}

// The system menu's items
inline QString restoreItem()
{
    return QStringLiteral("元のサイズに戻す(&R)");
}
inline QString moveItem()
{
    return QStringLiteral("移動(&M)");
}
inline QString sizeItem()
{
    return QStringLiteral("サイズ変更(&S)");
}
inline QString minimiseItem()
{
    return QStringLiteral("最小化(&N)");
}
inline QString maximiseItem()
{
    return QStringLiteral("最大化(&X)");
}
inline QString closeItem()
{
    return QStringLiteral("閉じる(&C)");
}

} // namespace FrameTexts
