#pragma once

#include <QAccessibleWidget>

// What the program's accessible text controls share: the role of editable text, the text
// and editable text interfaces on the widget itself, the pieces of the text before, at and
// after an offset answered by one query of the control's own, a selection added as the one
// selection a control has, and every edit made as a replacement.
class AccessibleTextWidget : public QAccessibleWidget,
                             public QAccessibleTextInterface,
                             public QAccessibleEditableTextInterface
{
public:
    // Which piece of the text a query asks for: the one before the offset, at it or after it.
    enum class Query { Before, At, After };

    void *interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleTextInterface
    void addSelection(int startOffset, int endOffset) override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int *startOffset, int *endOffset) const final;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int *startOffset, int *endOffset) const final;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const final;

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) final;
    void insertText(int offset, const QString &text) final;

protected:
    explicit AccessibleTextWidget(QWidget *widget);

    // The piece of the text the query asks for at the offset (-2 for the caret), with its
    // bounds; bounds of -1 and no text where there is none.
    virtual QString textPiece(int offset, QAccessible::TextBoundaryType boundaryType,
                              int *startOffset, int *endOffset, Query query) const = 0;
};
