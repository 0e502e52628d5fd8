/*
 * Gives a QLineEdit its accessible text interface. Text, offsets, bounds and pieces are read from
 * displayText, so they match what the field draws, a password field's mask included. Word,
 * sentence and character queries go through AccessibleTextItems, each in one pass over the text.
 * Edits select their range and go through the field's insert, and a read-only field takes none.
 */
#include "platform/accessibility/LineEditAccessible.h"

#include "platform/accessibility/AccessibleTextItems.h"

#include <QFontMetrics>
#include <QLineEdit>

namespace {

using Find = AccessibleTextItems::Item (*)(QStringView, int, QAccessible::TextBoundaryType);

} // namespace

LineEditAccessible::LineEditAccessible(QLineEdit *lineEdit)
    : AccessibleTextWidget(lineEdit)
{
    addControllingSignal(QStringLiteral("textChanged(const QString&)"));
    addControllingSignal(QStringLiteral("returnPressed()"));
}

QLineEdit *LineEditAccessible::lineEdit() const
{
    // The object is always the QLineEdit given to the constructor.
    return static_cast<QLineEdit *>(object());
}

QString LineEditAccessible::shownText() const
{
    return lineEdit()->displayText();
}

QString LineEditAccessible::text(QAccessible::Text type) const
{
    QString text;
    // With any echo mode but Normal the value is the shown text, so a password field's value is
    // its mask, not its content.
    if (type == QAccessible::Value)
        text = lineEdit()->echoMode() == QLineEdit::Normal ? lineEdit()->text() : shownText();
    // An empty value falls back to the widget's text for that type; an empty description then
    // falls back to the placeholder.
    if (text.isEmpty())
        text = QAccessibleWidget::text(type);
    if (text.isEmpty() && type == QAccessible::Description)
        text = lineEdit()->placeholderText();
    return text;
}

void LineEditAccessible::setText(QAccessible::Text type, const QString &text)
{
    if (type != QAccessible::Value) {
        QAccessibleWidget::setText(type, text);
        return;
    }
    lineEdit()->selectAll();
    lineEdit()->insert(text);
}

QAccessible::State LineEditAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    if (lineEdit()->isReadOnly())
        state.readOnly = true;
    else
        state.editable = true;
    // Set for every echo mode other than Normal.
    state.passwordEdit = lineEdit()->echoMode() != QLineEdit::Normal;
    state.selectableText = true;
    return state;
}

QString LineEditAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = offset;
    // No attributes: the empty range at the offset.
    return {};
}

int LineEditAccessible::cursorPosition() const
{
    return lineEdit()->cursorPosition();
}

QRect LineEditAccessible::characterRect(int offset) const
{
    const QString text = shownText();
    // An offset equal to the length is allowed: the place after the last character.
    if (offset < 0 || offset > text.size())
        return {};
    // The caret's place, which includes the field's scrolling, moved by the width of the
    // characters between the caret and the offset.
    const QFontMetrics metrics(lineEdit()->font());
    const int caret = lineEdit()->cursorPosition();
    const QRect caretRect = lineEdit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // E.g. caret at 3, offset 5: x is the caret's x plus the width of characters 3 and 4; an
    // offset before the caret gives a negative shift.
    const int x = caretRect.x() + metrics.horizontalAdvance(text.left(offset))
        - metrics.horizontalAdvance(text.left(caret));
    // After the last character the rectangle is one pixel wide.
    const int width = offset < text.size() ? metrics.horizontalAdvance(text.mid(offset, 1)) : 1;
    const QRect local(x, caretRect.y(), width, caretRect.height());
    // Screen readers expect screen coordinates, so the field-local rectangle is mapped to global.
    return QRect(lineEdit()->mapToGlobal(local.topLeft()), local.size());
}

int LineEditAccessible::selectionCount() const
{
    return lineEdit()->hasSelectedText() ? 1 : 0;
}

int LineEditAccessible::offsetAtPoint(const QPoint &point) const
{
    return lineEdit()->cursorPositionAt(lineEdit()->mapFromGlobal(point));
}

void LineEditAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    // Any index but 0, or no selection, leaves both bounds 0.
    if (selectionIndex != 0 || !lineEdit()->hasSelectedText())
        return;
    *startOffset = lineEdit()->selectionStart();
    *endOffset = lineEdit()->selectionEnd();
}

QString LineEditAccessible::text(int startOffset, int endOffset) const
{
    // A reversed range gives no text.
    if (startOffset > endOffset)
        return {};
    return shownText().mid(startOffset, endOffset - startOffset);
}

namespace {

QString answer(const QString &text, int offset, QAccessible::TextBoundaryType boundaryType,
               int *startOffset, int *endOffset, Find find)
{
    const AccessibleTextItems::Item item = find(text, offset, boundaryType);
    *startOffset = item.start;
    *endOffset = item.end;
    // A start of -1 marks an offset outside the text or an empty text: both bounds -1, no text.
    if (item.start < 0)
        return {};
    return text.mid(item.start, item.end - item.start);
}

} // namespace

QString LineEditAccessible::textPiece(int offset, QAccessible::TextBoundaryType boundaryType,
                                      int *startOffset, int *endOffset, Query query) const
{
    // -2 stands for the caret.
    if (offset == -2)
        offset = cursorPosition();
    const Find find = query == Query::Before ? &AccessibleTextItems::before
        : query == Query::At                 ? &AccessibleTextItems::at
                                             : &AccessibleTextItems::after;
    return answer(shownText(), offset, boundaryType, startOffset, endOffset, find);
}

void LineEditAccessible::removeSelection(int selectionIndex)
{
    // Only selection 0 exists; other indexes are ignored.
    if (selectionIndex == 0)
        lineEdit()->deselect();
}

void LineEditAccessible::setCursorPosition(int position)
{
    lineEdit()->setCursorPosition(position);
}

void LineEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0)
        lineEdit()->setSelection(startOffset, endOffset - startOffset);
}

int LineEditAccessible::characterCount() const
{
    return int(shownText().size());
}

void LineEditAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    // Moving the caret to the end and then to the start lets the field scroll to each in turn,
    // leaving the start in view.
    lineEdit()->setCursorPosition(endIndex);
    lineEdit()->setCursorPosition(startIndex);
}

// The edits go through the field's own insert, so that its validator has its say.
void LineEditAccessible::replaceText(int startOffset, int endOffset, const QString &text)
{
    // A read-only field takes no edit.
    if (lineEdit()->isReadOnly())
        return;
    // A range is selected so that insert replaces it; an empty range just places the caret for
    // insert.
    if (endOffset > startOffset)
        lineEdit()->setSelection(startOffset, endOffset - startOffset);
    else
        lineEdit()->setCursorPosition(startOffset);
    lineEdit()->insert(text);
}
