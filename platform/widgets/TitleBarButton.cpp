#include "platform/widgets/TitleBarButton.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

TitleBarButton::TitleBarButton(int hitTest, Glyph glyph, QWidget *parent)
    : QAbstractButton(parent)
    , m_hitTest(hitTest)
    , m_glyph(glyph)
{
    setFocusPolicy(Qt::NoFocus);
    // click() only comes from the accessibility bus here, since the mouse is handled below.
    // It is answered after the call returns, so a modal box opened by the press does not
    // hold up the caller.
    connect(this, &QAbstractButton::clicked, this, [this] {
        QTimer::singleShot(0, this, [this] {
            emit pressedAt(m_hitTest, mapToGlobal(rect().center()));
            emit releasedInside(m_hitTest);
        });
    });
}

void TitleBarButton::setGlyph(Glyph glyph)
{
    m_glyph = glyph;
    update();
}

void TitleBarButton::setColours(const QColor &glyph, const QColor &hover)
{
    m_glyphColour = glyph;
    m_hoverColour = hover;
    update();
}

void TitleBarButton::release()
{
    m_pressed = false;
    update();
}

// Qt's own idea of the widget under the mouse goes stale when a box or the window manager
// takes the pointer; the pointer itself tells.
bool TitleBarButton::pointerOver() const
{
    return underMouse() && isActiveWindow() && rect().contains(mapFromGlobal(QCursor::pos()));
}

QSize TitleBarButton::sizeHint() const
{
    return m_glyph == Glyph::Icon ? QSize(24, 24) : QSize(36, 24);
}

void TitleBarButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const bool lit = m_glyph != Glyph::Icon && pointerOver();
    if (lit)
        painter.fillRect(rect(),
                         m_glyph == Glyph::Close ? QColor(0xe8, 0x11, 0x23) : m_hoverColour);
    const QRect box(rect().center() - QPoint(5, 5), QSize(10, 10));
    painter.setPen(QPen(lit && m_glyph == Glyph::Close ? QColor(Qt::white) : m_glyphColour, 1));
    switch (m_glyph) {
    case Glyph::Icon:
        icon().paint(&painter, QRect(rect().center() - QPoint(8, 8), QSize(16, 16)));
        break;
    case Glyph::Minimise:
        painter.drawLine(box.left(), box.center().y(), box.right(), box.center().y());
        break;
    case Glyph::Maximise:
        painter.drawRect(box);
        break;
    case Glyph::Restore:
        painter.drawRect(box.adjusted(0, 2, -2, 0));
        painter.drawLine(box.left() + 2, box.top(), box.right(), box.top());
        painter.drawLine(box.right(), box.top(), box.right(), box.bottom() - 2);
        break;
    case Glyph::Close:
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawLine(box.topLeft(), box.bottomRight());
        painter.drawLine(box.bottomLeft(), box.topRight());
        break;
    }
}

void TitleBarButton::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() == Qt::RightButton) {
        emit rightPressedAt(m_hitTest, event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_lastPressTimestamp = event->timestamp();
    m_pressed = true;
    update();
    emit pressedAt(m_hitTest, event->globalPosition().toPoint());
}

void TitleBarButton::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    update();
    if (rect().contains(event->position().toPoint()))
        emit releasedInside(m_hitTest);
}

void TitleBarButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    // The second press of a double-click is a press like the first; it has come as one
    // already where the platform sends both.
    if (event->timestamp() != m_lastPressTimestamp)
        mousePressEvent(event);
}

void TitleBarButton::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    update();
}

void TitleBarButton::enterEvent(QEnterEvent *event)
{
    update();
    QAbstractButton::enterEvent(event);
}

void TitleBarButton::leaveEvent(QEvent *event)
{
    update();
    QAbstractButton::leaveEvent(event);
}

void TitleBarButton::hideEvent(QHideEvent *event)
{
    release();
    QAbstractButton::hideEvent(event);
}
