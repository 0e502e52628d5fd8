#pragma once

#include <QAbstractButton>

// One part of the drawn title bar that answers a left press by itself: the icon, or the
// minimise, maximise or close button. A mouse press is reported at once (pressedAt), the
// release over the button afterwards (releasedInside); a click through the accessibility
// bus reports both, one after the other, once the call has returned.
class TitleBarButton : public QAbstractButton
{
    Q_OBJECT

public:
    enum class Glyph { Icon, Minimise, Maximise, Restore, Close };

    TitleBarButton(int hitTest, Glyph glyph, QWidget *parent);

    int hitTest() const { return m_hitTest; }
    void setGlyph(Glyph glyph);
    // The glyph's colour and the face under the mouse or pressed.
    void setColours(const QColor &glyph, const QColor &hover);
    // Drops the pressed look of a press whose release will never come.
    void release();
    QSize sizeHint() const override;

signals:
    void pressedAt(int hitTest, QPoint globalPos);
    void releasedInside(int hitTest);
    void rightPressedAt(int hitTest, QPoint globalPos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool pointerOver() const;

    int m_hitTest;
    QColor m_glyphColour;
    QColor m_hoverColour;
    Glyph m_glyph;
    bool m_pressed = false;
    ulong m_lastPressTimestamp = 0;
};
