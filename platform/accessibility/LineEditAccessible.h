#pragma once

#include "platform/accessibility/AccessibleTextWidget.h"

class QLineEdit;

// The accessible text of a one-line field, as Qt's own gives it, with the text's pieces
// (character, word, sentence) found by AccessibleTextItems: Qt 6.4's search for them runs
// forever in a field whose text starts with kanji or kana, the moment a screen reader
// asks for the word at the caret.
class LineEditAccessible : public AccessibleTextWidget
{
public:
    explicit LineEditAccessible(QLineEdit *lineEdit);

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
    QLineEdit *lineEdit() const;
    // What the field shows: its text, or a mask for a password.
    QString shownText() const;
};
