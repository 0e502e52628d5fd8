#pragma once

#include "platform/richedit/MemoDocument.h"
#include "platform/text/TextEncoding.h"

#include <QColor>
#include <QPointer>
#include <QTextEdit>

#include <optional>

class QWindow;

// The memo editor: rich text with the operations the memo commands use. Positions and
// lengths count UTF-16 units, each line break one position; `text()` gives every line
// break as CR LF.
//
// `modified()` is the program's own flag, not the document's: every change the user makes
// to the text or its format sets it (an undo back to the saved text included), loading a
// file leaves it as it was, and only clearMemo() and setModified(false) clear it.
//
// The editor reads and writes no file: the memo commands hand it the bytes they read and take
// its bytes to write.
class RichEdit : public QTextEdit
{
    Q_OBJECT

public:
    explicit RichEdit(QWidget *parent = nullptr);

    // A memo file's or an import's bytes: RTF, or else plain text in the encoding of the
    // byte-order mark (without one, as the source says).
    void loadFromStream(QByteArrayView bytes,
                        MemoFileFormat::Source source = MemoFileFormat::Source::MemoFile);
    // Shows a memo read before, as a load does; the editor takes the document over.
    void loadDocument(MemoDocument memo);
    // What a save writes: a memo body as RTF, or the plain-text export (UTF-8) while
    // plainTextMode() is on.
    QByteArray fileBytes() const;

    // Empties the editor and clears modified(). QTextEdit's own clear() is hidden: it would
    // count the emptying as the user's change.
    void clearMemo();

    bool modified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }

    bool plainTextMode() const { return m_plainText; }
    void setPlainTextMode(bool on) { m_plainText = on; }

    // The encoding the last successful read detected.
    std::optional<TextEncoding> encoding() const { return m_encoding; }

    QString text() const;

    int selStart() const;
    int selLength() const;
    // Collapses the selection to a caret at the position.
    void setSelStart(int position);
    // Extends the selection from its start and scrolls it into view.
    void setSelLength(int length);

    // Every character of the selection gets the size; font, style and colour stay.
    void setSelectionSize(int points);
    // The character size at the selection's start, in points.
    qreal selectionSize() const;

    // The colour of the editor's frame line.
    QColor frameColor() const;

protected:
    bool event(QEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    using QTextEdit::clear;

    void paintFrame();
    void watchChanges();
    void showSelection(bool shown);

    bool m_modified = false;
    bool m_plainText = false;
    bool m_loading = false;
    bool m_composing = false;
    std::optional<TextEncoding> m_encoding;
    QPointer<QWindow> m_watchedWindow;
};
