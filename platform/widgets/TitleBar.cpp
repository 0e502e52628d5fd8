/*
 * Draws a frameless window's title bar and turns mouse actions on its caption into signals that
 * the window acts on. The constructor lays out the icon button, the caption and three frame
 * buttons, each with its own hit-test code, and the window sets the caption, icon, maximised state
 * and active state. The active state picks the colours: applyColours hands text and hover colours
 * to the label and the buttons, and paintEvent fills the bar with barColour. The press, move and
 * release handlers share m_lastPress and m_dragging. A left press starts a drag that moves report
 * until the left release. Double-clicks are found both from pairs of presses and from Qt's
 * double-click event, and are reported only once.
 */
#include "platform/widgets/TitleBar.h"

#include "platform/widgets/FrameTexts.h"
#include "platform/widgets/HitTestCodes.h"
#include "platform/widgets/TitleBarButton.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>

namespace {

// The tooltip and the accessible name show the same frame text.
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
    , m_icon(makeButton(HTSYSMENU, TitleBarButton::Glyph::Icon, FrameTexts::systemMenu(), this))
    , m_caption(new QLabel(this))
    , m_minimise(
          makeButton(HTMINBUTTON, TitleBarButton::Glyph::Minimise, FrameTexts::minimise(), this))
    , m_maximise(
          makeButton(HTMAXBUTTON, TitleBarButton::Glyph::Maximise, FrameTexts::maximise(), this))
    , m_close(makeButton(HTCLOSE, TitleBarButton::Glyph::Close, FrameTexts::close(), this))
{
    setAccessibleName(FrameTexts::titleBar());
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
    // The bar is 4 pixels taller than the close button's preferred height, so a 24-pixel button
    // gives a 28-pixel bar.
    setFixedHeight(m_close->sizeHint().height() + 4);
    applyColours();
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
    // The button keeps its hit-test code in both states; only its glyph and accessible name
    // change.
    m_maximise->setGlyph(maximised ? TitleBarButton::Glyph::Restore
                                   : TitleBarButton::Glyph::Maximise);
    m_maximise->setAccessibleName(maximised ? FrameTexts::restore() : FrameTexts::maximise());
}

void TitleBar::setActive(bool active)
{
    // An unchanged state returns early, without recolouring or repainting.
    if (m_active == active)
        return;
    m_active = active;
    applyColours();
    update();
}

void TitleBar::releaseButtons()
{
    for (TitleBarButton *button : {m_icon, m_minimise, m_maximise, m_close})
        button->release();
}

// The active window's bar in the desktop's selection colours, an inactive one in its
// window colours, so that the window the keys go to stands out.
QColor TitleBar::barColour() const
{
    // darker(108) divides the window colour's value by 1.08, so a value of 240 becomes about 222.
    return m_active ? palette().color(QPalette::Active, QPalette::Highlight)
                    : palette().color(QPalette::Inactive, QPalette::Window).darker(108);
}

void TitleBar::applyColours()
{
    const QColor text = m_active ? palette().color(QPalette::Active, QPalette::HighlightedText)
                                 : palette().color(QPalette::Inactive, QPalette::WindowText);
    const QColor bar = barColour();
    // The hover colour moves away from the bar's own colour. A dark bar (lightness below 128) is
    // lightened by 30 percent, and a light one is darkened.
    const QColor hover = bar.lightness() < 128 ? bar.lighter(130) : bar.darker(115);
    QPalette captionPalette = m_caption->palette();
    captionPalette.setColor(QPalette::WindowText, text);
    m_caption->setPalette(captionPalette);
    for (TitleBarButton *button : {m_icon, m_minimise, m_maximise, m_close})
        button->setColours(text, hover);
}

void TitleBar::changeEvent(QEvent *event)
{
    // applyColours copies colours into the label and the buttons, so a palette change has to
    // recompute them.
    if (event->type() == QEvent::PaletteChange)
        applyColours();
    QWidget::changeEvent(event);
}

void TitleBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Only the background is drawn; the caption and the buttons are child widgets that paint
    // themselves.
    painter.fillRect(rect(), barColour());
}

void TitleBar::mousePressEvent(QMouseEvent *event)
{
    // Every press is accepted, so none reaches the window underneath.
    event->accept();
    const QPoint globalPos = event->globalPosition().toPoint();
    if (event->button() == Qt::RightButton) {
        emit captionRightPressed(globalPos);
    } else if (event->button() == Qt::LeftButton) {
        const QStyleHints *hints = QGuiApplication::styleHints();
        // A timestamp of 0 means no earlier press. Example: with a 400 ms interval and a 4-pixel
        // distance, a press at 1300 that lands 3 pixels from one at 1000 is a double-click. A
        // third press then finds doubleClick set and counts as single.
        const bool doubleClick = m_lastPress.timestamp != 0 && !m_lastPress.doubleClick
            && event->timestamp() - m_lastPress.timestamp
                <= ulong(hints->mouseDoubleClickInterval())
            && (globalPos - m_lastPress.globalPos).manhattanLength()
                <= hints->mouseDoubleClickDistance();
        leftPress(event, doubleClick);
    }
}

void TitleBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    // Where the platform sends the second press of a double-click as a press too, that
    // press has told it already.
    if (event->timestamp() == m_lastPress.timestamp && m_lastPress.doubleClick)
        return;
    // Where the platform sends the second press only as a double-click event, it is reported here
    // and stored, so that the next press starts a new pair.
    leftPress(event, true);
}

void TitleBar::leftPress(QMouseEvent *event, bool doubleClick)
{
    const QPoint globalPos = event->globalPosition().toPoint();
    // Every left press is recorded, single or double, so that the next press is measured from this
    // one.
    m_lastPress = {event->timestamp(), globalPos, doubleClick};
    // Only a left press starts a drag; a right press never does.
    m_dragging = true;
    emit captionPressed(globalPos, doubleClick);
}

void TitleBar::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    // Moves before any left press, or after the release, emit nothing.
    if (m_dragging)
        emit captionDragged(event->globalPosition().toPoint());
}

void TitleBar::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // Only the left release ends the drag; a right release during it leaves the drag running.
    if (event->button() == Qt::LeftButton && m_dragging) {
        m_dragging = false;
        emit captionReleased();
    }
}
