#pragma once

#include <QString>
#include <QStringList>

namespace FontFamilies {

// Tahoma, with fallbacks that have Japanese glyphs: the font of the windows and of a memo.
inline QStringList memo()
{
    return {QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"),
            QStringLiteral("Noto Sans CJK JP")};
}

} // namespace FontFamilies
