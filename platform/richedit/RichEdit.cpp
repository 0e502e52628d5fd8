#include "platform/richedit/RichEdit.h"

#include "platform/files/FileSystem.h"
#include "platform/richedit/DocumentText.h"
#include "platform/richedit/MemoFileFormat.h"
#include "platform/richedit/RtfReader.h"
#include "platform/richedit/RtfWriter.h"

#include <QFontMetrics>
#include <QMimeData>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <memory>

namespace {

const QString rtfMimeType = QStringLiteral("text/rtf");

} // namespace

RichEdit::RichEdit(QWidget *parent)
    : QTextEdit(parent)
{
    setAcceptRichText(true);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setTabChangesFocus(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDefaultFont(defaultCharFormat().font());
    setCurrentCharFormat(defaultCharFormat());

    // Every change of the text or its format that does not come from a load is the user's.
    connect(document(), &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
        if (!m_loading && (removed > 0 || added > 0))
            m_modified = true;
    });
    showSelection(false);
}

QTextCharFormat RichEdit::defaultCharFormat()
{
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"),
                            QStringLiteral("Noto Sans CJK JP")});
    format.setFontPointSize(10);
    return format;
}

void RichEdit::loadFromFile(const QString &path)
{
    replaceContent(FileSystem::readWholeFile(path));
}

void RichEdit::loadFromStream(QByteArrayView bytes)
{
    replaceContent(bytes);
}

void RichEdit::replaceContent(QByteArrayView bytes)
{
    const QScopedValueRollback<bool> loading(m_loading, true);
    // A load starts from the default format, not from whatever format the caret had, and
    // leaves no undo history behind.
    QTextEdit::clear();
    setCurrentCharFormat(defaultCharFormat());
    document()->setUndoRedoEnabled(false);
    // A shown editor would lay out the whole memo before the load returns: for every change
    // while it has a page size, and again when the caret moves back to the start from where
    // the inserted text pushed it. Without a page size until the caret is back, it lays out
    // what is in view first and the rest in the background.
    const QSizeF pageSize = document()->pageSize();
    document()->setPageSize(QSizeF(0, 0));
    const auto restore = qScopeGuard([&] {
        document()->setUndoRedoEnabled(true);
        document()->setModified(false);
        setTextCursor(QTextCursor(document()));
        document()->setPageSize(pageSize);
    });
    m_encoding = MemoFileFormat::load(bytes, document(), defaultCharFormat());
    // Shown for the first time, the editor lays a long memo out once for a page without the
    // scroll bar and again, narrower, when the bar appears. A memo with more paragraphs than
    // the editor has lines gets the bar from the start; the first layout sets the real range.
    const int lines
        = contentsRect().height() / QFontMetrics(document()->defaultFont()).lineSpacing();
    if (!isVisible() && document()->blockCount() > lines)
        verticalScrollBar()->setRange(0, 1);
}

void RichEdit::saveToFile(const QString &path) const
{
    const QByteArray bytes = m_plainText
        ? MemoFileFormat::exportBytes(document(), m_encoding.value_or(TextEncoding::Ansi))
        : RtfWriter::write(document());
    FileSystem::writeWholeFile(path, bytes);
}

void RichEdit::clear()
{
    {
        const QScopedValueRollback<bool> loading(m_loading, true);
        QTextEdit::clear();
        setCurrentCharFormat(defaultCharFormat());
    }
    m_modified = false;
}

QString RichEdit::text() const
{
    return DocumentText::withCrLf(document());
}

int RichEdit::selStart() const
{
    return textCursor().selectionStart();
}

int RichEdit::selLength() const
{
    const QTextCursor cursor = textCursor();
    return cursor.selectionEnd() - cursor.selectionStart();
}

void RichEdit::setSelStart(int position)
{
    QTextCursor cursor = textCursor();
    cursor.setPosition(qBound(0, position, document()->characterCount() - 1));
    setTextCursor(cursor);
}

void RichEdit::setSelLength(int length)
{
    QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    const int end = qBound(0, start + qMax(0, length), document()->characterCount() - 1);
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    ensureCursorVisible();
}

void RichEdit::setSelectionSize(int points)
{
    QTextCharFormat size;
    size.setFontPointSize(points);
    textCursor().mergeCharFormat(size);
    if (!textCursor().hasSelection())
        mergeCurrentCharFormat(size);
}

qreal RichEdit::selectionSize() const
{
    QTextCursor cursor = textCursor();
    cursor.setPosition(cursor.selectionStart());
    if (cursor.selectionStart() < document()->characterCount() - 1)
        cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    const QFont font = cursor.charFormat().font();
    return font.pointSizeF();
}

QMimeData *RichEdit::createMimeDataFromSelection() const
{
    // The base class's data lists only its own formats, so the RTF added to it would never
    // be offered; plain data with its HTML and a text that keeps no-break spaces instead.
    const std::unique_ptr<QMimeData> base(QTextEdit::createMimeDataFromSelection());
    auto *data = new QMimeData;
    data->setHtml(base->html());
    QString text = textCursor().selection().toRawText();
    text.replace(u'\u2029', u'\n').replace(u'\u2028', u'\n');
    data->setText(text);
    if (textCursor().hasSelection()) {
        // Other programs take sizes and styles from RTF, not from our HTML.
        QTextDocument selection;
        selection.setDefaultFont(document()->defaultFont());
        QTextCursor(&selection).insertFragment(textCursor().selection());
        // The writer ends the last line with \par, as a whole memo is written; a paste keeps
        // a selection's last \par, so it is left out as the rich edit control leaves it out.
        QByteArray rtf = RtfWriter::write(&selection);
        const QByteArray lastBreak = "\\par\r\n}\r\n";
        if (rtf.endsWith(lastBreak))
            rtf.replace(rtf.size() - lastBreak.size(), lastBreak.size(), "}\r\n");
        data->setData(rtfMimeType, rtf);
    }
    return data;
}

bool RichEdit::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasFormat(rtfMimeType) || QTextEdit::canInsertFromMimeData(source);
}

void RichEdit::insertFromMimeData(const QMimeData *source)
{
    if (source->hasFormat(rtfMimeType)) {
        QTextCursor cursor = textCursor();
        cursor.beginEditBlock();
        const bool inserted = RtfReader::insert(source->data(rtfMimeType), cursor);
        cursor.endEditBlock();
        if (inserted) {
            setTextCursor(cursor);
            ensureCursorVisible();
            return;
        }
    }
    QTextEdit::insertFromMimeData(source);
}

void RichEdit::focusInEvent(QFocusEvent *event)
{
    showSelection(true);
    QTextEdit::focusInEvent(event);
}

void RichEdit::focusOutEvent(QFocusEvent *event)
{
    QTextEdit::focusOutEvent(event);
    showSelection(false);
}

void RichEdit::showSelection(bool shown)
{
    // The selection is not highlighted while the editor doesn't have the focus.
    QPalette colours = palette();
    const QPalette standard = QPalette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, QPalette::Highlight,
                         shown ? standard.color(group, QPalette::Highlight)
                               : standard.color(group, QPalette::Base));
        colours.setColor(group, QPalette::HighlightedText,
                         shown ? standard.color(group, QPalette::HighlightedText)
                               : standard.color(group, QPalette::Text));
    }
    setPalette(colours);
}
