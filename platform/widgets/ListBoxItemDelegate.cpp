#include "platform/widgets/ListBoxItemDelegate.h"

ListBoxItemDelegate::ListBoxItemDelegate(int itemHeight, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_itemHeight(itemHeight)
{
}

QSize ListBoxItemDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // No width of its own: an entry is as wide as the list and a long title is cut at its
    // edge, so the list never scrolls sideways.
    return {0, m_itemHeight};
}
