#include "platform/widgets/AlertLabel.h"

#include "platform/accessibility/AccessibleFactory.h"

#include <QAccessibleWidget>

namespace {

QAccessibleInterface *createAccessible(QObject *object)
{
    if (auto *label = qobject_cast<AlertLabel *>(object))
        return new QAccessibleWidget(label, QAccessible::Notification);
    return nullptr;
}

} // namespace

AlertLabel::AlertLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    AccessibleFactory::add(staticMetaObject, &createAccessible);
    setAccessibleName(text);
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    // Dark text on a warm ground, framed: it stands out from the buttons around it in any
    // theme, light or dark, and reads without colour too.
    setStyleSheet(QStringLiteral("QLabel { color: #5c1a00; background: #ffe9a8;"
                                 " border: 1px solid #b35900; font-weight: bold; }"));
}
