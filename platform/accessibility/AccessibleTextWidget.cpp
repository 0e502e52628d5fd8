/*
 * The base of the program's accessible text controls: the text and editable text interfaces are
 * this object itself, the three offset queries all reach textPiece with their Query, an added
 * selection becomes selection 0, and deleting or inserting becomes replaceText over a range.
 */
#include "platform/accessibility/AccessibleTextWidget.h"

AccessibleTextWidget::AccessibleTextWidget(QWidget *widget)
    : QAccessibleWidget(widget, QAccessible::EditableText)
{
}

void *AccessibleTextWidget::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

void AccessibleTextWidget::addSelection(int startOffset, int endOffset)
{
    // A control has one selection, so adding one replaces it.
    setSelection(0, startOffset, endOffset);
}

QString AccessibleTextWidget::textBeforeOffset(int offset,
                                               QAccessible::TextBoundaryType boundaryType,
                                               int *startOffset, int *endOffset) const
{
    return textPiece(offset, boundaryType, startOffset, endOffset, Query::Before);
}

QString AccessibleTextWidget::textAfterOffset(int offset,
                                              QAccessible::TextBoundaryType boundaryType,
                                              int *startOffset, int *endOffset) const
{
    return textPiece(offset, boundaryType, startOffset, endOffset, Query::After);
}

QString AccessibleTextWidget::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                           int *startOffset, int *endOffset) const
{
    return textPiece(offset, boundaryType, startOffset, endOffset, Query::At);
}

void AccessibleTextWidget::deleteText(int startOffset, int endOffset)
{
    // A deletion is the range replaced with nothing.
    replaceText(startOffset, endOffset, QString());
}

void AccessibleTextWidget::insertText(int offset, const QString &text)
{
    // An insertion replaces the empty range at the offset.
    replaceText(offset, offset, text);
}
