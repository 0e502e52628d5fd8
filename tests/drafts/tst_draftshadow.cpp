#include "drafts/DraftEditRecorder.h"
#include "drafts/DraftShadow.h"
#include "platform/richedit/MemoDocument.h"
#include "platform/richedit/RtfWriter.h"

#include <QGuiApplication>
#include <QRandomGenerator>
#include <QSignalBlocker>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <functional>

using namespace Qt::StringLiterals;

// The shadow fed the recorder's edits must encode, after every step, exactly as the editor's
// own document does.
class TestDraftShadow : public QObject
{
    Q_OBJECT

private slots:
    void knownReports_data();
    void knownReports();
    void randomEdits_data();
    void randomEdits();
    void reportsThatDontAddUp_data();
    void reportsThatDontAddUp();
    void rebaseFromBytes();
};

namespace {

// A memo as the Windows rich edit control writes it: Japanese and ASCII, sizes, bold, a
// colour, and empty lines of their own size.
const QByteArray fixture = "{\\rtf1\\ansi\\ansicpg932\\deff0\\deflang1033\\deflangfe1041{\\fonttbl{"
                           "\\f0\\fnil\\fcharset128 "
                           "Tahoma;}{\\f1\\fnil\\fcharset128 \\'82\\'6c\\'82\\'72 "
                           "\\'83\\'53\\'83\\'56\\'83\\'62\\'83\\'4e;}}\r\n"
                           "{\\colortbl ;\\red192\\green0\\blue0;}\r\n"
                           "\\viewkind4\\uc1\\pard\\f0\\fs20 "
                           "\\'8d\\'a1\\'93\\'fa\\'82\\'cc\\'97\\'5c\\'92\\'e8 plan\\par\r\n"
                           "\\fs28\\par\r\n"
                           "\\b bold\\b0  and \\cf1 red\\cf0  text\\par\r\n"
                           "\\f1\\fs24 \\'83\\'81\\'83\\'82 memo\\f0\\fs20\\par\r\n"
                           "\\fs16\\par\r\n"
                           "last line\\par\r\n}\r\n"_ba;

QTextCharFormat boldFormat(bool bold)
{
    QTextCharFormat format;
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    return format;
}

QTextCharFormat sizeFormat(qreal points)
{
    QTextCharFormat format;
    format.setFontPointSize(points);
    return format;
}

// What a paste brings: two paragraphs of their own formats.
QTextDocumentFragment pastedFragment()
{
    QTextDocument source;
    QTextCursor cursor(&source);
    QTextCharFormat big = sizeFormat(18);
    big.setFontWeight(QFont::Bold);
    cursor.insertText(u"貼り付け"_s, big);
    cursor.insertBlock(QTextBlockFormat(), sizeFormat(9));
    cursor.insertText(u"pasted tail"_s, sizeFormat(9));
    return QTextDocumentFragment(&source);
}

class Session
{
public:
    Session()
        : m_editor(std::move(MemoDocument::read(fixture).document))
        , m_recorder(m_editor.get())
    {
        m_shadow.rebase(fixture);
    }

    QTextDocument *editor() { return m_editor.get(); }
    DraftEditRecorder &recorder() { return m_recorder; }

    // Both encodings after the edits so far reached the shadow.
    std::pair<QByteArray, QByteArray> encodings()
    {
        for (const DraftEdit &edit : m_recorder.takeEdits())
            m_shadow.apply(edit);
        return {RtfWriter::write(m_editor.get()), m_shadow.body()};
    }

private:
    std::unique_ptr<QTextDocument> m_editor;
    DraftEditRecorder m_recorder;
    DraftShadow m_shadow;
};

int contentLength(QTextDocument *document)
{
    return document->characterCount() - 1;
}

QTextCursor selection(QTextDocument *document, int from, int to)
{
    QTextCursor cursor(document);
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    return cursor;
}

using Step = std::function<void(QTextDocument *)>;

} // namespace

void TestDraftShadow::knownReports_data()
{
    QTest::addColumn<Step>("step");
    // Recorded for what changed; else Qt's report didn't add up and the whole memo was taken.
    QTest::addColumn<bool>("exact");

    // Each step runs once on the fixture, then undone and redone.
    QTest::newRow("select all, bigger") << Step([](QTextDocument *d) {
        QTextCursor cursor(d);
        cursor.select(QTextCursor::Document);
        cursor.mergeCharFormat(sizeFormat(22));
    }) << true;
    QTest::newRow("select all, set a whole format") << Step([](QTextDocument *d) {
        QTextCursor cursor(d);
        cursor.select(QTextCursor::Document);
        cursor.setCharFormat(MemoDocument::defaultCharFormat());
    }) << true;
    QTest::newRow("typing at the end") << Step([](QTextDocument *d) {
        QTextCursor cursor(d);
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(u"末尾"_s);
        cursor.insertBlock();
    }) << true;
    QTest::newRow("the first empty line's size") << Step([](QTextDocument *d) {
        QTextCursor cursor(d);
        cursor.select(QTextCursor::BlockUnderCursor);
        cursor.removeSelectedText();
        cursor.insertBlock();
        cursor.movePosition(QTextCursor::Start);
        cursor.setBlockCharFormat(sizeFormat(30));
    }) << true;
    QTest::newRow("delete all") << Step([](QTextDocument *d) {
        QTextCursor cursor(d);
        cursor.select(QTextCursor::Document);
        cursor.removeSelectedText();
    }) << true;
    // Qt reports a clear as one character added to what was there, then as the old length
    // removed from the empty document.
    QTest::newRow("clear") << Step([](QTextDocument *d) { d->clear(); }) << false;
    QTest::newRow("paste over the last two lines") << Step([](QTextDocument *d) {
        const QTextBlock last = d->lastBlock();
        selection(d, last.previous().position() + 1, last.position() + last.length() - 1)
            .insertFragment(pastedFragment());
    }) << true;
    QTest::newRow("an edit block of several changes") << Step([](QTextDocument *d) {
        QTextCursor cursor(d);
        cursor.beginEditBlock();
        cursor.setPosition(contentLength(d) - 2);
        cursor.insertText(u"late"_s);
        cursor.setPosition(1);
        cursor.insertBlock();
        selection(d, 4, 12).mergeCharFormat(boldFormat(true));
        cursor.endEditBlock();
    }) << true;
}

void TestDraftShadow::knownReports()
{
    QFETCH(Step, step);
    QFETCH(bool, exact);
    Session session;
    QTextDocument *const d = session.editor();
    const QByteArray original = session.encodings().first;
    step(d);
    auto [editor, shadow] = session.encodings();
    QVERIFY(editor != original);
    QCOMPARE(shadow, editor);
    QCOMPARE(session.recorder().wholeDocumentEdits() == 0, exact);
    // Every step undone, one at a time, then all redone.
    int undone = 0;
    for (; d->isUndoAvailable(); ++undone) {
        d->undo();
        std::tie(editor, shadow) = session.encodings();
        QCOMPARE(shadow, editor);
    }
    // A clear takes the history with it; everything else goes back to the memo as read.
    if (undone > 0)
        QCOMPARE(editor, original);
    while (d->isRedoAvailable()) {
        d->redo();
        std::tie(editor, shadow) = session.encodings();
        QCOMPARE(shadow, editor);
    }
}

void TestDraftShadow::randomEdits_data()
{
    QTest::addColumn<quint32>("seed");
    for (const quint32 seed : {1u, 7u, 42u, 1234u, 20260301u})
        QTest::addRow("seed %u", seed) << seed;
}

void TestDraftShadow::randomEdits()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    Session session;
    QTextDocument *const d = session.editor();
    const QStringList words {u"a"_s, u"memo "_s, u"日本語"_s, u"\t"_s, u"x\u2028y"_s, u"{\\}"_s};
    const auto position = [&] { return int(random.bounded(contentLength(d) + 1)); };
    // Mostly short ranges, as typing and selecting make them, now and then a long one: long
    // deletions alone would soon leave nothing to edit.
    const auto range = [&] {
        const int from = position();
        const int longest = random.bounded(20) == 0 ? contentLength(d) : 12;
        const int to = std::min(contentLength(d), from + int(random.bounded(longest + 1)));
        return selection(d, from, to);
    };
    qsizetype lengths = 0;

    constexpr int steps = 300;
    for (int i = 0; i < steps; ++i) {
        QString what;
        switch (random.bounded(14)) {
        case 0:
        case 12:
        case 13:
        case 1: {
            what = u"insert text"_s;
            QTextCursor cursor(d);
            cursor.setPosition(position());
            cursor.insertText(words.at(random.bounded(words.size())));
            break;
        }
        case 2: {
            what = u"insert a paragraph break"_s;
            QTextCursor cursor(d);
            cursor.setPosition(position());
            cursor.insertBlock();
            break;
        }
        case 3: {
            what = u"delete a range"_s;
            range().removeSelectedText();
            break;
        }
        case 4: {
            what = u"backspace"_s;
            QTextCursor cursor(d);
            cursor.setPosition(position());
            cursor.deletePreviousChar();
            break;
        }
        case 5: {
            what = u"bold over a range"_s;
            range().mergeCharFormat(boldFormat(random.bounded(2) == 0));
            break;
        }
        case 6: {
            what = u"size over a range"_s;
            QTextCursor cursor = range();
            if (random.bounded(2) == 0) {
                cursor.mergeCharFormat(sizeFormat(8 + random.bounded(20)));
            } else {
                QTextCharFormat format = MemoDocument::defaultCharFormat();
                format.setFontPointSize(8 + random.bounded(20));
                cursor.setCharFormat(format);
            }
            break;
        }
        case 7: {
            what = u"select all, another size"_s;
            QTextCursor cursor(d);
            cursor.select(QTextCursor::Document);
            cursor.mergeCharFormat(sizeFormat(8 + random.bounded(20)));
            break;
        }
        case 8: {
            what = u"paste a formatted fragment"_s;
            range().insertFragment(pastedFragment());
            break;
        }
        case 9:
        case 10: {
            what = u"undo"_s;
            d->undo();
            break;
        }
        case 11: {
            what = u"redo"_s;
            d->redo();
            break;
        }
        }
        lengths += contentLength(d);
        const auto [editor, shadow] = session.encodings();
        if (editor != shadow) {
            qWarning().noquote() << "editor:" << editor;
            qWarning().noquote() << "shadow:" << shadow;
            QFAIL(qPrintable(u"step %1 (%2) left the shadow different"_s.arg(i).arg(what)));
        }
    }
    // The walk went somewhere: the memo is no longer the one read.
    QVERIFY(session.encodings().first
            != RtfWriter::write(MemoDocument::read(fixture).document.get()));
    qInfo("%d characters on average", int(lengths / steps));
    // Every one of these edits was recorded for what it changed, not as the whole memo.
    QCOMPARE(session.recorder().wholeDocumentEdits(), 0);
}

void TestDraftShadow::reportsThatDontAddUp_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("added");

    // The change made is 5 characters typed at 3; what Qt says about it:
    QTest::newRow("nothing changed") << 0 << 0 << 0;
    QTest::newRow("too few added") << 3 << 0 << 4;
    QTest::newRow("a position before the start") << -1 << 0 << 6;
}

void TestDraftShadow::reportsThatDontAddUp()
{
    QFETCH(int, position);
    QFETCH(int, removed);
    QFETCH(int, added);
    Session session;
    QTextDocument *const d = session.editor();
    {
        // The change goes unreported, then a wrong report is sent in its place.
        const QSignalBlocker blocker(d);
        QTextCursor cursor(d);
        cursor.setPosition(3);
        cursor.insertText(u"12345"_s, sizeFormat(40));
    }
    emit d->contentsChange(position, removed, added);
    const auto [editor, shadow] = session.encodings();
    QCOMPARE(shadow, editor);
    QCOMPARE(session.recorder().wholeDocumentEdits(), 1);
}

void TestDraftShadow::rebaseFromBytes()
{
    // A shadow rebased from a memo's bytes encodes as the memo read into an editor, and an
    // empty one as an emptied editor.
    DraftShadow shadow;
    QTextDocument empty;
    empty.setDefaultFont(MemoDocument::defaultCharFormat().font());
    QCOMPARE(shadow.body(), RtfWriter::write(&empty));
    QCOMPARE(shadow.preview().text, QString());
    shadow.rebase(fixture);
    QCOMPARE(shadow.body(), RtfWriter::write(MemoDocument::read(fixture).document.get()));
    QCOMPARE(shadow.preview().text, u"今日の予定 plan"_s);
    shadow.rebase({});
    QCOMPARE(shadow.body(), RtfWriter::write(&empty));
}

QTEST_MAIN(TestDraftShadow)
#include "tst_draftshadow.moc"
