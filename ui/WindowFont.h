#pragma once

#include <QFont>
#include <QStringList>

// The font of both windows: Tahoma, 11 pixels, with fallbacks that have Japanese glyphs.
inline QFont windowFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"),
                      QStringLiteral("Noto Sans CJK JP")});
    font.setPixelSize(11);
    return font;
}
