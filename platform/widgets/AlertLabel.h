#pragma once

#include <QLabel>

// A line the window shows when something needs the user's attention but no box should stop
// them: set apart by its colours, and an alert to a screen reader, which announces it once as
// it appears.
class AlertLabel : public QLabel
{
    Q_OBJECT

public:
    explicit AlertLabel(const QString &text, QWidget *parent = nullptr);
};
