/*
 * Registers one factory with Qt's accessibility that maps a widget's class name to an interface.
 * The one-line field and the rich editor get the program's own interfaces, while framed windows,
 * message dialogs and alert labels get QAccessibleWidget with a window, alert or notification
 * role. Returning null leaves Qt to its own interface.
 */
#include "platform/widgets/AccessibleFactory.h"

#include "platform/widgets/AlertLabel.h"
#include "platform/widgets/FramedWindow.h"
#include "platform/widgets/LineEditAccessible.h"
#include "platform/widgets/MessageDialog.h"
#include "platform/widgets/TextEditAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLineEdit>
#include <QTextEdit>

namespace AccessibleFactory {

namespace {

QAccessibleInterface *create(const QString &className, QObject *object)
{
    // A class name alone does not decide; the qobject_cast must also succeed, or the factory
    // returns null.
    if (className == QLatin1StringView("QLineEdit")) {
        if (auto *lineEdit = qobject_cast<QLineEdit *>(object))
            return new LineEditAccessible(lineEdit);
    } else if (className == QLatin1StringView("RichEdit")) {
        if (auto *textEdit = qobject_cast<QTextEdit *>(object))
            return new TextEditAccessible(textEdit);
    } else if (className == QLatin1StringView("FramedWindow")) {
        // Only a FramedWindow that is a top-level window gets the window role; an embedded one
        // keeps Qt's interface.
        if (auto *window = qobject_cast<FramedWindow *>(object); window && window->isWindow())
            return new QAccessibleWidget(window, QAccessible::Window);
    } else if (className == QLatin1StringView("MessageDialog")) {
        if (auto *box = qobject_cast<MessageDialog *>(object))
            return new QAccessibleWidget(box, QAccessible::AlertMessage);
    } else if (className == QLatin1StringView("AlertLabel")) {
        if (auto *label = qobject_cast<AlertLabel *>(object))
            return new QAccessibleWidget(label, QAccessible::Notification);
    }
    return nullptr;
}

} // namespace

void install()
{
    // A function-local static's initialiser runs once, so later calls do not register the factory
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(&create);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace AccessibleFactory
