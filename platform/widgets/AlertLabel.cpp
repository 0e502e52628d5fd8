#include "platform/widgets/AlertLabel.h"

AlertLabel::AlertLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setAccessibleName(text);
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    // Dark text on a warm ground, framed: it stands out from the buttons around it in any
    // theme, light or dark, and reads without colour too.
    setStyleSheet(QStringLiteral("QLabel { color: #5c1a00; background: #ffe9a8;"
                                 " border: 1px solid #b35900; font-weight: bold; }"));
}
