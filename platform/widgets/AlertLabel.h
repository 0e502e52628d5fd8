#pragma once

#include <QLabel>

// A line the window shows when something needs the user's attention but no box should stop
// them: set apart by its colours, and a notification to a screen reader, which announces it
// once as it appears (Orca speaks a notification that shows, not an alert that isn't a window).
class AlertLabel : public QLabel
{
    Q_OBJECT

public:
    explicit AlertLabel(const QString &text, QWidget *parent = nullptr);
};
