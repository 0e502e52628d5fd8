#pragma once

#include "platform/richedit/FontFamilies.h"

#include <QFont>
#include <QStringList>

// The font of both windows: Tahoma, 11 pixels, with fallbacks that have Japanese glyphs.
inline QFont windowFont()
{
    QFont font;
    font.setFamilies(FontFamilies::memo());
    font.setPixelSize(11);
    return font;
}
