#include "platform/widgets/TitleBar.h"

#include "platform/widgets/HitTestCodes.h"
#include "platform/widgets/TitleBarButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {

TitleBarButton *makeButton(int hitTest, TitleBarButton::Glyph glyph, const QString &name,
                           QWidget *parent)
{
    auto *button = new TitleBarButton(hitTest, glyph, parent);
    button->setAccessibleName(name);
    button->setToolTip(name);
    return button;
}

} // namespace

TitleBar::TitleBar(QWidget *parent)
    : QWidget(parent)
    , m_icon(makeButton(HTSYSMENU, TitleBarButton::Glyph::Icon, QStringLiteral("システムメニュー"),
                        this))
    , m_caption(new QLabel(this))
    , m_minimise(
          makeButton(HTMINBUTTON, TitleBarButton::Glyph::Minimise, QStringLiteral("最小化"), this))
    , m_maximise(
          makeButton(HTMAXBUTTON, TitleBarButton::Glyph::Maximise, QStringLiteral("最大化"), this))
    , m_close(makeButton(HTCLOSE, TitleBarButton::Glyph::Close, QStringLiteral("閉じる"), this))
{
    setAccessibleName(QStringLiteral("タイトル バー"));
    // Presses on the caption text are presses on the title bar itself.
    m_caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_caption->setTextFormat(Qt::PlainText);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_icon);
    layout->addSpacing(4);
    layout->addWidget(m_caption, 1);
    layout->addWidget(m_minimise);
    layout->addWidget(m_maximise);
    layout->addWidget(m_close);
    setFixedHeight(m_close->sizeHint().height() + 4);
}

void TitleBar::setCaption(const QString &caption)
{
    m_caption->setText(caption);
    m_caption->setAccessibleName(caption);
}

QString TitleBar::caption() const
{
    return m_caption->text();
}

void TitleBar::setIcon(const QIcon &icon)
{
    m_icon->setIcon(icon);
    m_icon->update();
}

void TitleBar::setMaximised(bool maximised)
{
    m_maximise->setGlyph(maximised ? TitleBarButton::Glyph::Restore
                                   : TitleBarButton::Glyph::Maximise);
    m_maximise->setAccessibleName(maximised ? QStringLiteral("元に戻す")
                                            : QStringLiteral("最大化"));
}

void TitleBar::setActive(bool active)
{
    m_active = active;
    update();
}

void TitleBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(),
                     palette()
                         .color(m_active ? QPalette::Active : QPalette::Inactive, QPalette::Window)
                         .darker(m_active ? 110 : 104));
}

void TitleBar::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    const QPoint globalPos = event->globalPosition().toPoint();
    if (event->button() == Qt::RightButton) {
        emit captionRightPressed(globalPos);
    } else if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        emit captionPressed(globalPos);
    }
}

void TitleBar::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (m_dragging)
        emit captionDragged(event->globalPosition().toPoint());
}

void TitleBar::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() == Qt::LeftButton && m_dragging) {
        m_dragging = false;
        emit captionReleased();
    }
}

void TitleBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() == Qt::LeftButton)
        emit captionDoubleClicked();
}
