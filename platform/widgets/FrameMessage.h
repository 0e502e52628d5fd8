#pragma once

#include <QtGlobal>

// A left press on the window frame, as the window's FormFrameLeftClick receives it.
// hitTest says where it landed (HitTestCodes.h); a handler that consumes the press leaves
// result at 0.
struct FrameMessage
{
    int hitTest = 0;
    qintptr result = 0;
};
