/*
 * Reduces pasted content to plain paragraphs with character formatting only. A fragment is
 * inserted into a scratch document so it has a frame tree. Flattener walks that tree from the root
 * frame and writes through one cursor into a second document. Tables become one paragraph per row,
 * with tabs between cells and spaces between a cell's paragraphs. The second document's whole
 * contents come back as the result.
 */
#include "platform/richedit/PastedContent.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace PastedContent {

namespace {

// The characters a document uses for objects and for the bounds of frames and tables.
bool isObjectCharacter(QChar character)
{
    return character == QChar::ObjectReplacementCharacter || character == QChar(0xFDD0)
        || character == QChar(0xFDD1);
}

QString withoutObjectCharacters(QString text)
{
    text.removeIf(isObjectCharacter);
    return text;
}

// The character format without what only a web page has: links, tool tips, object data.
QTextCharFormat characterFormatOf(const QTextCharFormat &format)
{
    QTextCharFormat kept = format;
    // Font, weight, colour and the other character properties stay as they were.
    for (const int property :
         {int(QTextFormat::ObjectType), int(QTextFormat::ObjectIndex), int(QTextFormat::IsAnchor),
          int(QTextFormat::AnchorHref), int(QTextFormat::AnchorName), int(QTextFormat::TextToolTip),
          int(QTextFormat::ImageName)})
        kept.clearProperty(property);
    return kept;
}

bool isObject(const QTextCharFormat &format)
{
    return format.isImageFormat() || format.objectType() != QTextFormat::NoObject;
}

// Writes the source's text into a document of plain paragraphs. Inside a table cell the
// cell's paragraphs run on in the row's paragraph, separated by spaces.
class Flattener
{
public:
    explicit Flattener(QTextDocument *target)
        : m_out(target)
    {
    }

    void frame(const QTextFrame *frame)
    {
        // Gathered first so each item can look at its neighbours, which the besideFrame test
        // needs.
        const QList<QTextFrame::iterator> items = itemsOf(frame);
        for (qsizetype k = 0; k < items.size(); ++k) {
            const QTextFrame *child = items[k].currentFrame();
            if (const auto *table = qobject_cast<const QTextTable *>(child)) {
                this->table(table);
            } else if (child) {
                this->frame(child);
            } else {
                const QTextBlock block = items[k].currentBlock();
                // A document keeps an empty paragraph before and after every frame; it was
                // never part of what was copied.
                const bool besideFrame = (k > 0 && items[k - 1].currentFrame())
                    || (k + 1 < items.size() && items[k + 1].currentFrame());
                // length() counts the closing separator, so 1 is an empty paragraph; a paragraph
                // beside a frame that holds text is kept.
                if (!(besideFrame && block.length() == 1))
                    this->block(block);
            }
        }
    }

private:
    void block(const QTextBlock &block)
    {
        QList<std::pair<QString, QTextCharFormat>> runs;
        bool hadObject = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (isObject(fragment.charFormat())) {
                hadObject = true;
                continue;
            }
            const QString text = withoutObjectCharacters(fragment.text());
            if (!text.isEmpty())
                runs.append({text, characterFormatOf(fragment.charFormat())});
        }
        // A paragraph that held only an image leaves nothing behind.
        if (runs.isEmpty() && hadObject)
            return;
        // An empty paragraph without objects still gets here, so blank lines survive.
        startParagraph(characterFormatOf(block.charFormat()));
        for (const auto &[text, format] : runs)
            m_out.insertText(text, format);
    }

    void table(const QTextTable *table)
    {
        for (int row = 0; row < table->rows(); ++row) {
            // Outside a cell each row starts a paragraph; in a nested table, startParagraph joins
            // the row to the outer cell's text with a space instead.
            startParagraph(m_out.charFormat());
            for (int column = 0; column < table->columns(); ++column) {
                // The tab goes in even for a merged cell skipped below, so columns stay aligned: a
                // cell spanning columns 0 and 1, then "b", gives "a\t\tb".
                if (column > 0)
                    m_out.insertText(QStringLiteral("\t"));
                const QTextTableCell cell = table->cellAt(row, column);
                // A merged cell's text comes once, where the cell begins.
                if (cell.row() != row || cell.column() != column)
                    continue;
                ++m_cellDepth;
                // Cleared so the cell's first paragraph adds no space; afterwards true again
                // inside an outer cell, so what follows there is spaced from this text.
                m_cellStarted = false;
                cellContents(cell);
                --m_cellDepth;
                m_cellStarted = m_cellDepth > 0;
            }
        }
    }

    static QList<QTextFrame::iterator> itemsOf(const QTextFrame *frame)
    {
        QList<QTextFrame::iterator> items;
        for (auto it = frame->begin(); !it.atEnd(); ++it)
            items.append(it);
        return items;
    }

    void cellContents(const QTextTableCell &cell)
    {
        for (auto it = cell.begin(); !it.atEnd(); ++it) {
            if (const auto *inner = qobject_cast<const QTextTable *>(it.currentFrame()))
                table(inner);
            else if (const QTextFrame *child = it.currentFrame())
                frame(child);
            else
                block(it.currentBlock());
        }
    }

    void startParagraph(const QTextCharFormat &format)
    {
        // Inside a cell no paragraph is made: only the cell's second and later paragraphs add a
        // space first.
        if (m_cellDepth > 0) {
            if (m_cellStarted)
                m_out.insertText(QStringLiteral(" "));
            m_cellStarted = true;
            return;
        }
        // The first paragraph takes over the target's initial empty block, so the result starts
        // with no blank line.
        if (m_started)
            m_out.insertBlock(QTextBlockFormat(), format);
        else
            m_out.setBlockCharFormat(format);
        m_started = true;
    }

    QTextCursor m_out;
    // Whether any paragraph outside a cell has been started.
    bool m_started = false;
    // How many table cells enclose what is being written now.
    int m_cellDepth = 0;
    // Whether the innermost open cell has received a paragraph yet.
    bool m_cellStarted = false;
};

} // namespace

QTextDocumentFragment flattened(const QTextDocumentFragment &fragment)
{
    QTextDocument source;
    // Inserting gives the fragment a frame tree to walk.
    QTextCursor(&source).insertFragment(fragment);
    QTextDocument target;
    Flattener(&target).frame(source.rootFrame());
    QTextCursor all(&target);
    all.select(QTextCursor::Document);
    // Returned as a fragment before both scratch documents are destroyed.
    return all.selection();
}

QTextDocumentFragment fromHtml(const QString &html)
{
    return flattened(QTextDocumentFragment::fromHtml(html));
}

QTextDocumentFragment fromPlainText(QString text)
{
    // Plain text has no frames or tables to flatten, only object characters to drop.
    return QTextDocumentFragment::fromPlainText(withoutObjectCharacters(std::move(text)));
}

} // namespace PastedContent
