#pragma once

#include <QStyledItemDelegate>

// Gives every entry of the memo list the same fixed height and the list's width.
class ListBoxItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    ListBoxItemDelegate(int itemHeight, QObject *parent);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    int m_itemHeight;
};
