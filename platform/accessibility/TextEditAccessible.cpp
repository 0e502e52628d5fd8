/*
 * Gives a QTextEdit's document to screen readers through QAccessibleTextInterface and
 * QAccessibleEditableTextInterface, with offsets that are the editor's cursor positions. Reads use
 * the document's plain text and a cursor at a clamped offset. Geometry comes from the editor's
 * cursor rectangles, which are in viewport coordinates and are mapped to the screen. Selection and
 * edits read and set the editor's own text cursor, so each change shows in the widget at once.
 * Text pieces come from the block layouts for lines and paragraphs, and from AccessibleTextItems
 * for the other boundaries.
 */
#include "platform/accessibility/TextEditAccessible.h"

#include "platform/accessibility/AccessibleTextItems.h"

#include <QMap>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

TextEditAccessible::TextEditAccessible(QTextEdit *textEdit)
    : AccessibleTextWidget(textEdit)
{
}

QTextEdit *TextEditAccessible::textEdit() const
{
    return static_cast<QTextEdit *>(object());
}

QString TextEditAccessible::plainText() const
{
    // The plain text keeps one character for each cursor position: the paragraph and line
    // separators come as '\n', a no-break space as a space.
    return textEdit()->document()->toPlainText();
}

QTextCursor TextEditAccessible::cursorAt(int offset) const
{
    QTextCursor cursor(textEdit()->document());
    // Clamped so that an offset from a client outside the text lands on the nearest end and is
    // never handed to setPosition as it is: 500 in a text of 10 characters gives position 10, and
    // -3 gives 0.
    cursor.setPosition(std::clamp(offset, 0, characterCount()));
    return cursor;
}

QString TextEditAccessible::text(QAccessible::Text type) const
{
    // Only the Value role is the text itself; the name, description and other roles come from the
    // widget as Qt gives them.
    if (type == QAccessible::Value)
        return plainText();
    return QAccessibleWidget::text(type);
}

void TextEditAccessible::setText(QAccessible::Text type, const QString &text)
{
    if (type != QAccessible::Value) {
        QAccessibleWidget::setText(type, text);
        return;
    }
    // Goes through replaceText, so a read-only editor ignores the change.
    replaceText(0, characterCount(), text);
}

QAccessible::State TextEditAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.selectableText = true;
    state.multiLine = true;
    if (textEdit()->isReadOnly())
        state.readOnly = true;
    else
        state.editable = true;
    return state;
}

namespace {

// A style missing from this switch, NoUnderline among them, gives an empty name, and the caller
// then writes no underline pair.
QString underlineStyleName(QTextCharFormat::UnderlineStyle style)
{
    switch (style) {
    case QTextCharFormat::SingleUnderline:
        return u"solid"_s;
    case QTextCharFormat::DashUnderline:
    case QTextCharFormat::DotLine:
        return u"dash"_s;
    case QTextCharFormat::DashDotLine:
        return u"dot-dash"_s;
    case QTextCharFormat::DashDotDotLine:
        return u"dot-dot-dash"_s;
    case QTextCharFormat::WaveUnderline:
    case QTextCharFormat::SpellCheckUnderline:
        return u"wave"_s;
    default:
        return {};
    }
}

QString rgb(const QColor &color)
{
    // Alpha is dropped: pure red gives "rgb(255,0,0)".
    return u"rgb(%1,%2,%3)"_s.arg(color.red()).arg(color.green()).arg(color.blue());
}

} // namespace

// The run of one format around the offset, described as Qt describes it: CSS-like pairs
// "name:value;" in the order of their names.
QString TextEditAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = -1;
    if (offset == -2)
        offset = cursorPosition();
    const int length = characterCount();
    if (offset == -1)
        offset = length;
    // An offset outside the text gives an empty string and leaves both offsets at -1.
    if (offset < 0 || offset > length)
        return {};

    const QTextBlock block = cursorAt(offset).block();
    const int blockStart = block.position();
    // A block's length counts its paragraph separator, so the range reaches over the '\n' that
    // ends it.
    const int blockEnd = blockStart + block.length();
    // The block's own format and the whole block stand as the run when no fragment reaches past
    // the offset, as in an empty paragraph.
    QTextCharFormat format = block.charFormat();
    *startOffset = blockStart;
    *endOffset = blockEnd;
    // The first fragment that ends after the offset holds it. In a block at 0 with fragments 0..2
    // and 2..4, offset 3 gives the run 2..4. Each fragment that is passed moves the start to its
    // end, so an offset on the separator gives the run from the last fragment's end to the block's
    // end.
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const int end = fragment.position() + fragment.length();
        if (end > offset) {
            format = fragment.charFormat();
            *startOffset = std::max(fragment.position(), blockStart);
            *endOffset = std::min(end, blockEnd);
            break;
        }
        *startOffset = end;
    }

    // A QMap keeps its keys sorted, which yields the name order of the result.
    QMap<QString, QString> pairs;
    const QFont font = format.font();
    QString family = font.families().value(0);
    if (!family.isEmpty()) {
        // Each special character gets a backslash and the family is quoted: a family a;b becomes
        // "a\;b".
        for (const QChar special : {u'\\', u':', u',', u'=', u';', u'"'})
            family.replace(special, u"\\"_s + special);
        pairs[u"font-family"_s] = u'"' + family + u'"';
    }
    // pointSize() is -1 for a font sized in pixels, so such a font gives no font-size pair.
    if (const int size = int(font.pointSize()); size > 0)
        pairs[u"font-size"_s] = u"%1pt"_s.arg(size);
    // Any weight above Normal, Medium among them, reads as bold.
    pairs[u"font-weight"_s] = font.weight() > QFont::Normal ? u"bold"_s : u"normal"_s;
    pairs[u"font-style"_s] = font.style() == QFont::StyleItalic ? u"italic"_s
        : font.style() == QFont::StyleOblique                   ? u"oblique"_s
                                                                : u"normal"_s;
    pairs[u"text-line-through-type"_s] = font.strikeOut() ? u"single"_s : u"none"_s;
    QTextCharFormat::UnderlineStyle underline = format.underlineStyle();
    // A font whose underline flag is set, with no underline style in the format, reads as a solid
    // underline.
    if (underline == QTextCharFormat::NoUnderline && font.underline())
        underline = QTextCharFormat::SingleUnderline;
    if (const QString style = underlineStyleName(underline); !style.isEmpty()) {
        pairs[u"text-underline-style"_s] = style;
        pairs[u"text-underline-type"_s] = u"single"_s;
    }
    if (block.textDirection() == Qt::RightToLeft)
        pairs[u"writing-mode"_s] = u"rl"_s;
    const auto alignment = format.verticalAlignment();
    pairs[u"text-position"_s] = alignment == QTextCharFormat::AlignSubScript ? u"sub"_s
        : alignment == QTextCharFormat::AlignSuperScript                     ? u"super"_s
                                                                             : u"baseline"_s;
    // Only solid brushes give a colour; a gradient, a texture or no brush at all leaves the pair
    // out.
    if (const QBrush background = format.background(); background.style() == Qt::SolidPattern)
        pairs[u"background-color"_s] = rgb(background.color());
    if (const QBrush foreground = format.foreground(); foreground.style() == Qt::SolidPattern)
        pairs[u"color"_s] = rgb(foreground.color());
    // Only the four horizontal flags are looked at; a value that is none of them alone gives no
    // text-align pair.
    switch (block.blockFormat().alignment()
            & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify)) {
    case Qt::AlignLeft:
        pairs[u"text-align"_s] = u"left"_s;
        break;
    case Qt::AlignRight:
        pairs[u"text-align"_s] = u"right"_s;
        break;
    case Qt::AlignHCenter:
        pairs[u"text-align"_s] = u"center"_s;
        break;
    case Qt::AlignJustify:
        pairs[u"text-align"_s] = u"justify"_s;
        break;
    default:
        break;
    }

    QString result;
    for (auto it = pairs.cbegin(); it != pairs.cend(); ++it)
        result += it.key() + u':' + it.value() + u';';
    return result;
}

int TextEditAccessible::cursorPosition() const
{
    return textEdit()->textCursor().position();
}

QRect TextEditAccessible::characterRect(int offset) const
{
    // The offset may equal the count, the caret's place after the last character.
    if (offset < 0 || offset > characterCount())
        return {};
    const QTextCursor cursor = cursorAt(offset);
    QRect rect = textEdit()->cursorRect(cursor);
    // As wide as the character, when the next position is on the same line.
    if (offset < characterCount()) {
        const QRect next = textEdit()->cursorRect(cursorAt(offset + 1));
        // Example: a caret at x 10 with the next position at x 17 on the same top gives a right
        // edge of 16. A wrap to the next line or a next position further left leaves the rectangle
        // as narrow as the caret.
        if (next.top() == rect.top() && next.left() > rect.left())
            rect.setRight(next.left() - 1);
    }
    // cursorRect is in viewport coordinates; clients expect screen coordinates.
    return QRect(textEdit()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
}

int TextEditAccessible::selectionCount() const
{
    // The editor has one cursor, so there is never more than one selection.
    return textEdit()->textCursor().hasSelection() ? 1 : 0;
}

int TextEditAccessible::offsetAtPoint(const QPoint &point) const
{
    const QPoint local = textEdit()->viewport()->mapFromGlobal(point);
    // A point outside the visible viewport has no offset, even where text is scrolled out of view.
    if (!textEdit()->viewport()->rect().contains(local))
        return -1;
    return textEdit()->cursorForPosition(local).position();
}

void TextEditAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    const QTextCursor cursor = textEdit()->textCursor();
    // Any index but 0, or no selection, leaves both offsets at 0.
    if (selectionIndex != 0 || !cursor.hasSelection())
        return;
    *startOffset = cursor.selectionStart();
    *endOffset = cursor.selectionEnd();
}

QString TextEditAccessible::text(int startOffset, int endOffset) const
{
    // A reversed range gives nothing; mid cuts a range running past the end down to the text's
    // length.
    if (startOffset > endOffset)
        return {};
    return plainText().mid(startOffset, endOffset - startOffset);
}

QList<int> TextEditAccessible::lineStarts(QAccessible::TextBoundaryType boundaryType) const
{
    QList<int> starts;
    const QTextDocument *document = textEdit()->document();
    // Paragraph boundaries take each block's start; line boundaries take each laid-out line's
    // textStart, shifted by its block's position. A block at 10 that wraps into lines at 0 and 25
    // gives 10 and 35.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        // A paragraph not laid out yet counts as one line.
        if (boundaryType == QAccessible::ParagraphBoundary || !layout || layout->lineCount() == 0) {
            starts.append(block.position());
            continue;
        }
        for (int i = 0; i < layout->lineCount(); ++i)
            starts.append(block.position() + layout->lineAt(i).textStart());
    }
    return starts;
}

namespace {

using Item = AccessibleTextItems::Item;

// The line (or paragraph) items of a text of the length whose lines start at the starts, as
// AccessibleTextItems gives the one line of a one-line text: the item at the text's end is
// empty, the one before the first and after the last is empty at the text's edge, and the
// text's end belongs to the last line (before it comes the line before that one).
Item lineItem(const QList<int> &starts, int length, int offset, TextEditAccessible::Query query)
{
    // An empty text or an offset outside it gives the default Item.
    if (length == 0 || offset < 0 || offset > length)
        return {};
    // A line runs up to the next start, so it takes in the '\n' before that start; the last line
    // runs to the text's end.
    const auto line = [&](qsizetype index) {
        return Item {starts[index], index + 1 < starts.size() ? starts[index + 1] : length};
    };
    const qsizetype index
        = std::upper_bound(starts.cbegin(), starts.cend(), offset) - starts.cbegin() - 1;
    // In that example, Before gives 0..6; at offset 0 or on the first line it gives the empty item
    // 0..0.
    if (query == TextEditAccessible::Query::Before)
        return offset == 0 || index <= 0 ? Item {0, 0} : line(index - 1);
    // At and After both give an empty item at the text's end for the end offset.
    if (offset == length)
        return {length, length};
    if (query == TextEditAccessible::Query::At)
        return line(index);
    const Item at = line(index);
    // After gives the next line, 12..15 in that example, or the empty item at the end when the
    // current line already reaches it.
    return at.end == length ? Item {length, length} : line(index + 1);
}

} // namespace

QString TextEditAccessible::textPiece(int offset, QAccessible::TextBoundaryType boundaryType,
                                      int *startOffset, int *endOffset, Query query) const
{
    // -2 stands for the caret, -1 for the text's end.
    if (offset == -2)
        offset = cursorPosition();
    // One copy of the text serves both to find the offsets and to cut the piece, so the two agree.
    const QString text = plainText();
    if (offset == -1)
        offset = int(text.size());
    Item item;
    if (boundaryType == QAccessible::LineBoundary
        || boundaryType == QAccessible::ParagraphBoundary) {
        item = lineItem(lineStarts(boundaryType), int(text.size()), offset, query);
    } else if (query == Query::Before) {
        item = AccessibleTextItems::before(text, offset, boundaryType);
    } else if (query == Query::At) {
        item = AccessibleTextItems::at(text, offset, boundaryType);
    } else {
        item = AccessibleTextItems::after(text, offset, boundaryType);
    }
    *startOffset = item.start;
    *endOffset = item.end;
    // A negative start means no piece was found; the offsets are still written out as the item has
    // them.
    if (item.start < 0)
        return {};
    return text.mid(item.start, item.end - item.start);
}

void TextEditAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex != 0)
        return;
    // textCursor() returns a copy, so the change shows only once setTextCursor gives it back to
    // the editor.
    QTextCursor cursor = textEdit()->textCursor();
    cursor.clearSelection();
    textEdit()->setTextCursor(cursor);
}

void TextEditAccessible::setCursorPosition(int position)
{
    textEdit()->setTextCursor(cursorAt(position));
}

void TextEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    // The anchor sits at the start and the position at the end; an end before the start gives a
    // backward selection, whose selectionStart and selectionEnd still come out in order.
    QTextCursor cursor = cursorAt(startOffset);
    cursor.setPosition(std::clamp(endOffset, 0, characterCount()), QTextCursor::KeepAnchor);
    textEdit()->setTextCursor(cursor);
}

int TextEditAccessible::characterCount() const
{
    // Every position but the one behind the last paragraph's end.
    return textEdit()->document()->characterCount() - 1;
}

void TextEditAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    // The substring's rectangle in the document, brought into the viewport by the scroll bars
    // alone: the caret stays where it is.
    QRect rect = textEdit()->cursorRect(cursorAt(startIndex));
    // The union spans both ends, and on several lines it takes the full width between them.
    rect = rect.united(textEdit()->cursorRect(cursorAt(endIndex)));
    const QRect viewport = textEdit()->viewport()->rect();
    QScrollBar *vertical = textEdit()->verticalScrollBar();
    QScrollBar *horizontal = textEdit()->horizontalScrollBar();
    // The bar moves by the overflow in pixels: a bottom at 520 in a viewport whose bottom is 499
    // scrolls down by 21. QScrollBar keeps the value within its range.
    if (rect.bottom() > viewport.bottom())
        vertical->setValue(vertical->value() + rect.bottom() - viewport.bottom());
    if (rect.top() < viewport.top())
        vertical->setValue(vertical->value() + rect.top() - viewport.top());
    if (rect.right() > viewport.right())
        horizontal->setValue(horizontal->value() + rect.right() - viewport.right());
    if (rect.left() < viewport.left())
        horizontal->setValue(horizontal->value() + rect.left() - viewport.left());
}

// The edits go through a cursor of the editor, as a user's typing does: one undo step each,
// and the editor's own bookkeeping of changes sees them.
void TextEditAccessible::replaceText(int startOffset, int endOffset, const QString &text)
{
    // A read-only editor takes no change from a client, setText included.
    if (textEdit()->isReadOnly())
        return;
    QTextCursor cursor = cursorAt(startOffset);
    // Both ends are clamped, so a range past the text stops at its end.
    cursor.setPosition(std::clamp(endOffset, 0, characterCount()), QTextCursor::KeepAnchor);
    // insertText replaces the selected range; an empty text only deletes it.
    cursor.insertText(text);
    // The caret ends after the inserted text, where the editor shows it.
    textEdit()->setTextCursor(cursor);
}
