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

    TitleBarButton *iconButton() const { return m_icon; }
    TitleBarButton *minimiseButton() const { return m_minimise; }
    TitleBarButton *maximiseButton() const { return m_maximise; }
    TitleBarButton *closeButton() const { return m_close; }

signals:
    void captionPressed(QPoint globalPos);
    void captionDragged(QPoint globalPos);
    void captionReleased();
    void captionDoubleClicked();
    void captionRightPressed(QPoint globalPos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    TitleBarButton *m_icon;
    QLabel *m_caption;
    TitleBarButton *m_minimise;
    TitleBarButton *m_maximise;
    TitleBarButton *m_close;
    bool m_active = true;
    bool m_dragging = false;
};
