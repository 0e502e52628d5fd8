#pragma once

#include <QWidget>

class QLabel;
class TitleBarButton;

// The drawn title bar of a frameless window: the icon, the caption and the minimise,
// maximise and close buttons. It only reports what the mouse did; the window decides.
class TitleBar : public QWidget
{
    Q_OBJECT

public:
    explicit TitleBar(QWidget *parent);

    void setCaption(const QString &caption);
    QString caption() const;
    void setIcon(const QIcon &icon);
    void setMaximised(bool maximised);
    void setActive(bool active);
    // Forgets a press and the hover of the buttons whose release or leave will never come
    // (the window was minimised, a box took the pointer).
    void releaseButtons();

    TitleBarButton *iconButton() const { return m_icon; }
    TitleBarButton *minimiseButton() const { return m_minimise; }
    TitleBarButton *maximiseButton() const { return m_maximise; }
    TitleBarButton *closeButton() const { return m_close; }

signals:
    // A left press on the caption; the second press of a double-click says so.
    void captionPressed(QPoint globalPos, bool doubleClick);
    void captionDragged(QPoint globalPos);
    void captionReleased();
    void captionRightPressed(QPoint globalPos);

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QColor barColour() const;
    void applyColours();
    void leftPress(QMouseEvent *event, bool doubleClick);

    TitleBarButton *m_icon;
    QLabel *m_caption;
    TitleBarButton *m_minimise;
    TitleBarButton *m_maximise;
    TitleBarButton *m_close;
    bool m_active = true;
    bool m_dragging = false;
    // The left press before, to tell a double-click where the platform doesn't: the window
    // manager may hold the pointer between the presses. A third press starts a new pair.
    struct
    {
        ulong timestamp = 0;
        QPoint globalPos;
        bool doubleClick = false;
    } m_lastPress;
};
