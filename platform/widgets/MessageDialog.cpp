#include "platform/widgets/MessageDialog.h"

#include "platform/accessibility/AccessibleFactory.h"
#include "platform/widgets/DialogTexts.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// A box is exposed as an alert, which a screen reader reads in full when it opens, as it
// does Qt's own message boxes.
QAccessibleInterface *createAccessible(QObject *object)
{
    if (auto *box = qobject_cast<MessageDialog *>(object))
        return new QAccessibleWidget(box, QAccessible::AlertMessage);
    return nullptr;
}

} // namespace

MessageDialog::MessageDialog(QWidget *parent, const QString &caption, const QString &text,
                             std::optional<QStyle::StandardPixmap> icon,
                             const QList<DialogButton> &buttons, DialogButton escapeAnswer)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , m_answer(escapeAnswer)
    , m_escapeAnswer(escapeAnswer)
{
    AccessibleFactory::add(staticMetaObject, &createAccessible);
    setWindowTitle(caption);
    setAccessibleName(caption);

    auto *body = new QHBoxLayout;
    if (icon) {
        auto *iconLabel = new QLabel(this);
        iconLabel->setObjectName(QStringLiteral("icon"));
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        iconLabel->setPixmap(style()->standardIcon(*icon, nullptr, this).pixmap(size, size));
        iconLabel->setAlignment(Qt::AlignTop);
        body->addWidget(iconLabel);
    }
    auto *textLabel = new QLabel(text, this);
    textLabel->setObjectName(QStringLiteral("text"));
    textLabel->setTextFormat(Qt::PlainText);
    textLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body->addWidget(textLabel, 1);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    for (const DialogButton button : buttons) {
        auto *pushButton = new QPushButton(DialogTexts::buttonCaption(button), this);
        pushButton->setAccessibleName(DialogTexts::buttonCaption(button).remove(u'&'));
        // The first button is the default one and has the focus when the box opens. Return,
        // Enter and Space press the button that has the focus; with the focus on none of
        // them, Return and Enter answer with the default button.
        pushButton->setDefault(button == buttons.constFirst());
        pushButton->setAutoDefault(true);
        if (button == buttons.constFirst())
            pushButton->setFocus(Qt::OtherFocusReason);
        connect(pushButton, &QPushButton::clicked, this, [this, button] {
            m_answer = button;
            done(QDialog::Accepted);
        });
        buttonRow->addWidget(pushButton);
    }
    buttonRow->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addLayout(buttonRow);
    // A box is at least as wide as its title bar needs to show the whole caption beside the
    // frame's icon and its three buttons.
    QFont captionFont = font();
    captionFont.setBold(true);
    constexpr int frameControls = 4 * 24;
    layout->addSpacerItem(
        new QSpacerItem(QFontMetrics(captionFont).horizontalAdvance(caption) + frameControls, 0,
                        QSizePolicy::Minimum, QSizePolicy::Minimum));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Alt+F4 closes the box also where no window manager does it for us.
    auto *closeKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F4), this);
    connect(closeKey, &QShortcut::activated, this, &QDialog::reject);
}

DialogButton MessageDialog::run()
{
    m_answer = m_escapeAnswer;
    if (exec() != QDialog::Accepted)
        return m_escapeAnswer;
    return m_answer;
}

void MessageDialog::centreOnScreenOf(const QWidget *window)
{
    QScreen *screen = window ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    adjustSize();
    QRect frame = geometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void MessageDialog::keepAbove(const QWidget *window)
{
    if (!window || !window->windowHandle())
        return;
    // The box's own window exists from here on, so its owner can be set before it shows.
    winId();
    windowHandle()->setTransientParent(window->windowHandle());
}
