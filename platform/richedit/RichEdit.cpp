#include "platform/richedit/RichEdit.h"

#include "platform/accessibility/AccessibleFactory.h"
#include "platform/accessibility/TextEditAccessible.h"

#include "platform/richedit/DocumentText.h"
#include "platform/richedit/MemoFileFormat.h"
#include "platform/richedit/PastedContent.h"
#include "platform/richedit/RtfReader.h"
#include "platform/richedit/RtfWriter.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QWindow>

#include <memory>

namespace {

const QString rtfMimeType = QStringLiteral("text/rtf");

// The editor's text as a screen reader needs it: its words, sentences and lines where Qt's
// own interface gets them wrong, its edits made as the user's.
QAccessibleInterface *createAccessible(QObject *object)
{
    if (auto *editor = qobject_cast<RichEdit *>(object))
        return new TextEditAccessible(editor);
    return nullptr;
}

} // namespace

RichEdit::RichEdit(QWidget *parent)
    : QTextEdit(parent)
{
    AccessibleFactory::add(staticMetaObject, &createAccessible);
    setAcceptRichText(true);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setTabChangesFocus(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDefaultFont(MemoDocument::defaultCharFormat().font());
    setCurrentCharFormat(MemoDocument::defaultCharFormat());
    watchChanges();
    showSelection(false);
}

bool RichEdit::event(QEvent *event)
{
    // The editor draws its own frame: the style's one-pixel line falls between device pixels at
    // a fractional scale (125%, 150%), where the viewport then covers it. Bands a whole frame
    // width wide always hold device pixels of their own, at every scale.
    if (event->type() == QEvent::Paint && frameWidth() > 0) {
        paintFrame();
        return true;
    }
    return QTextEdit::event(event);
}

QColor RichEdit::frameColor() const
{
    // The shade the window's style gives the frames of its fields.
    return palette().color(QPalette::Window).darker(140).lighter(108);
}

void RichEdit::paintFrame()
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    const int line = frameWidth();
    const QColor color = frameColor();
    painter.fillRect(0, 0, w, line, color);
    painter.fillRect(0, h - line, w, line, color);
    painter.fillRect(0, line, line, h - 2 * line, color);
    painter.fillRect(w - line, line, line, h - 2 * line, color);
}

void RichEdit::watchChanges()
{
    // Every change of the text or its format that does not come from a load is the user's.
    connect(document(), &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
        if (!m_loading && !m_composing && (removed > 0 || added > 0))
            m_modified = true;
    });
}

void RichEdit::loadFromStream(QByteArrayView bytes, MemoFileFormat::Source source)
{
    loadDocument(MemoDocument::read(bytes, source));
}

void RichEdit::loadDocument(MemoDocument memo)
{
    const QScopedValueRollback<bool> loading(m_loading, true);
    const QPointer<QTextDocument> shown = document();
    QTextDocument *const loaded = memo.document.release();
    loaded->setParent(this);
    // The editor's own settings.
    loaded->setDefaultFont(shown->defaultFont());
    loaded->setDefaultTextOption(shown->defaultTextOption());
    loaded->setDocumentMargin(shown->documentMargin());
    // The layout takes the screen's resolution from its paint device, asking the widget for
    // it at every run of text. A hidden editor has the default screen's, which the layout
    // takes without a device; it gets the viewport once the first screen is laid out.
    if (isVisible())
        loaded->documentLayout()->setPaintDevice(viewport());
    // Shown for the first time, the editor lays a long memo out once for a page without the
    // scroll bar and again, narrower, when the bar appears. A memo with more paragraphs than
    // the editor has lines gets the bar from the start; the first layout sets the real range.
    const int lines = contentsRect().height() / QFontMetrics(loaded->defaultFont()).lineSpacing();
    if (!isVisible() && loaded->blockCount() > lines)
        verticalScrollBar()->setRange(0, 1);
    // The layout drops each paragraph's shaped glyphs once its lines are set, and the first
    // paint shapes the paragraphs in view again; those at the start keep theirs.
    constexpr int firstScreenCharacters = 8000;
    for (QTextBlock block = loaded->begin();
         block.isValid() && block.position() < firstScreenCharacters; block = block.next())
        block.layout()->setCacheEnabled(true);
    // With its whole content at once the layout does what is in view first and the rest in
    // the background, also in a shown editor.
    setDocument(loaded);
    loaded->documentLayout()->setPaintDevice(viewport());
    watchChanges();
    // The editor's first document goes with the swap; every later one is the editor's own.
    if (shown && shown->parent() == this)
        delete shown;
    // The caret at the start, with the format of the text there, and the start in view.
    setTextCursor(QTextCursor(loaded));
    verticalScrollBar()->setValue(0);
    m_encoding = memo.encoding;
}

QByteArray RichEdit::fileBytes() const
{
    return m_plainText ? MemoFileFormat::exportBytes(document()) : RtfWriter::write(document());
}

void RichEdit::clearMemo()
{
    {
        const QScopedValueRollback<bool> loading(m_loading, true);
        QTextEdit::clear();
        setCurrentCharFormat(MemoDocument::defaultCharFormat());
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
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.mergeCharFormat(size);
    // An empty paragraph has no character to carry the size: what is typed there takes the
    // paragraph's own character format.
    cursor.mergeBlockCharFormat(size);
    cursor.endEditBlock();
    if (!cursor.hasSelection())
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
    // An image alone is nothing a memo can hold.
    return source->hasFormat(rtfMimeType) || source->hasHtml()
        || (source->hasText() && !source->text().isEmpty());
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
    // Other programs' rich content comes in as text with its character formats.
    QTextDocumentFragment fragment;
    if (source->hasHtml())
        fragment = PastedContent::fromHtml(source->html());
    else if (source->hasText())
        fragment = PastedContent::fromPlainText(source->text());
    else
        return;
    textCursor().insertFragment(fragment);
    ensureCursorVisible();
}

void RichEdit::keyPressEvent(QKeyEvent *event)
{
    // Ctrl+Y redoes beside the desktop's own key, as users of other systems expect.
    if (event->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_Y)) {
        redo();
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void RichEdit::inputMethodEvent(QInputMethodEvent *event)
{
    // An open composition is laid out in the text but is not part of it: only what the input
    // method commits, or the selection a composition replaces, changes the memo.
    const int characters = document()->characterCount();
    {
        const QScopedValueRollback<bool> composing(m_composing, true);
        QTextEdit::inputMethodEvent(event);
    }
    if (!m_loading
        && (!event->commitString().isEmpty() || document()->characterCount() != characters))
        m_modified = true;
}

void RichEdit::focusInEvent(QFocusEvent *event)
{
    showSelection(true);
    QTextEdit::focusInEvent(event);
}

void RichEdit::focusOutEvent(QFocusEvent *event)
{
    QTextEdit::focusOutEvent(event);
    // Another control of the window takes the selection away; another window (a search that
    // keeps the keyboard, a menu) leaves it painted as an inactive window's.
    showSelection(window()->focusWidget() == this);
}

void RichEdit::showEvent(QShowEvent *event)
{
    QTextEdit::showEvent(event);
    // The focus may also move inside the window while another window has the keyboard; the
    // editor gets no focus event then, only its window tells.
    if (QWindow *const shown = window()->windowHandle(); shown && shown != m_watchedWindow) {
        if (m_watchedWindow)
            disconnect(m_watchedWindow, &QWindow::focusObjectChanged, this, nullptr);
        m_watchedWindow = shown;
        connect(shown, &QWindow::focusObjectChanged, this,
                [this](QObject *focused) { showSelection(focused == this); });
    }
}

void RichEdit::resizeEvent(QResizeEvent *event)
{
    // The base class lays the whole memo out anew whenever a resize (of the editor or of its
    // viewport) changes a width, even when the page keeps its width, as on the first show
    // after a load. Such a resize is passed on as one that keeps the width: the scroll bars
    // are set for the new size, and a new page width still gets a new layout.
    if (event->oldSize().width() != event->size().width()
        && document()->pageSize().width() == viewport()->width()) {
        QResizeEvent keepingWidth(event->size(),
                                  QSize(event->size().width(), event->oldSize().height()));
        QTextEdit::resizeEvent(&keepingWidth);
        return;
    }
    QTextEdit::resizeEvent(event);
}

void RichEdit::showSelection(bool shown)
{
    // The selection is not highlighted while another control of the window has the focus.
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
