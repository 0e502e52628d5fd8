#include "platform/widgets/BusyScope.h"

#include <QApplication>
#include <QCloseEvent>

namespace {

// Often enough that a window uncovered during the command looks alive.
constexpr qint64 PaintEveryMs = 40;

} // namespace

BusyScope::BusyScope()
{
    // A command inside another (a load inside the walk) is part of the outer one.
    if (s_active)
        return;
    s_active = this;
    m_outermost = true;
    m_started.start();
}

BusyScope::~BusyScope()
{
    if (!m_outermost)
        return;
    s_active = nullptr;
    if (m_cursorShown)
        QApplication::restoreOverrideCursor();
    // What arrived during the command runs after it, in the order it came, from the event
    // loop that the command returns to.
    for (const QPointer<QWidget> &window : std::as_const(m_closeRequested)) {
        if (window)
            QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
    }
    for (std::function<void()> &handler : m_deferred)
        QMetaObject::invokeMethod(qApp, std::move(handler), Qt::QueuedConnection);
}

void BusyScope::keepPainting()
{
    if (!m_outermost) {
        if (s_active && s_active != this)
            s_active->keepPainting();
        return;
    }
    const qint64 elapsed = m_started.elapsed();
    if (elapsed < s_showAfter.count())
        return;
    if (!m_cursorShown) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_cursorShown = true;
    } else if (elapsed - m_paintedAt < PaintEveryMs) {
        return;
    }
    m_paintedAt = elapsed;
    qApp->installEventFilter(this);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    qApp->removeEventFilter(this);
}

void BusyScope::deferHandler(std::function<void()> handler)
{
    if (s_active)
        s_active->m_deferred.append(std::move(handler));
    else
        handler();
}

bool BusyScope::eventFilter(QObject *watched, QEvent *event)
{
    // A window closed in the middle of the command would leave it working on a window that
    // is gone; the request is answered when the command has ended.
    if (event->type() == QEvent::Close && watched->isWidgetType()) {
        auto *window = static_cast<QWidget *>(watched);
        if (window->isWindow()) {
            if (!m_closeRequested.contains(window))
                m_closeRequested.append(window);
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
