#include "platform/widgets/ListBoxItemDelegate.h"

ListBoxItemDelegate::ListBoxItemDelegate(int itemHeight, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_itemHeight(itemHeight)
{
}

QSize ListBoxItemDelegate::sizeHint(const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    return {QStyledItemDelegate::sizeHint(option, index).width(), m_itemHeight};
}
