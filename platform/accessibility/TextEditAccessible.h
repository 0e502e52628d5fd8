#pragma once

#include "platform/accessibility/AccessibleTextWidget.h"

class QTextCursor;
class QTextEdit;

// The accessible text of the memo editor, as Qt's own gives it, with the text's pieces found
// by AccessibleTextItems (characters, words, sentences) and by the editor's layout (lines and
// paragraphs). Qt 6.4's own answers for a rich text editor count a space after kana to the
// word before it, give the first and the last item as the ones before and after themselves,
// and don't take -2 for the caret.
//
// Offsets are the editor's cursor positions: the document's text with each paragraph
// separator as one '\n'.
class TextEditAccessible : public AccessibleTextWidget
{
public:
    explicit TextEditAccessible(QTextEdit *textEdit);

    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text type, const QString &text) override;
    QAccessible::State state() const override;

    // QAccessibleTextInterface
    QString attributes(int offset, int *startOffset, int *endOffset) const override;
    int cursorPosition() const override;
    QRect characterRect(int offset) const override;
    int selectionCount() const override;
    int offsetAtPoint(const QPoint &point) const override;
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    QString text(int startOffset, int endOffset) const override;
    void removeSelection(int selectionIndex) override;
    void setCursorPosition(int position) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int characterCount() const override;
    void scrollToSubstring(int startIndex, int endIndex) override;

    // QAccessibleEditableTextInterface
    void replaceText(int startOffset, int endOffset, const QString &text) override;

protected:
    QString textPiece(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                      int *endOffset, Query query) const override;

private:
    QTextEdit *textEdit() const;
    // The document's text as a screen reader reads it, one character a cursor position.
    QString plainText() const;
    // A cursor of the editor's document at the offset, clamped to the text.
    QTextCursor cursorAt(int offset) const;
    // The start of every line (or paragraph) of the text, in order; empty for an empty text.
    QList<int> lineStarts(QAccessible::TextBoundaryType boundaryType) const;
};
