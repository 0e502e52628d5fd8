#include "drafts/DraftFile.h"
#include "drafts/DraftFolder.h"
#include "drafts/DraftKeeper.h"
#include "platform/files/FileSystem.h"
#include "tests/drafts/TemporaryStateHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

using namespace Qt::StringLiterals;

// The keeper on a bare document, as the editor's would be, with a real drafts folder in a state
// folder of the test's own, and the real clock.
class TestDraftKeeper : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void liveDraftWithinASecondWhileTypingGoesOn();
    void oneKeyAloneGetsALiveDraft();
    void undoBackToSavedLeavesNoLiveDraft();
    void saveEndsTheLiveDraft_data();
    void saveEndsTheLiveDraft();
    void droppedChangesAreKeptOnce();
    void anotherRunsFolderIsSaidOnce();
    void failingWritesAreSaidOnce();

private:
    QString livePath() const;
    std::optional<Draft> liveDraft() const;

    std::unique_ptr<TemporaryStateHome> m_home;
};

namespace {

// The text typed at the end a key at a time, each key a change of its own.
void type(QTextDocument &document, const QString &text)
{
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    for (const QChar key : text)
        cursor.insertText(QString(key));
}

} // namespace

void TestDraftKeeper::init()
{
    m_home = std::make_unique<TemporaryStateHome>();
    QVERIFY(m_home->isValid());
}

void TestDraftKeeper::cleanup()
{
    m_home.reset();
}

QString TestDraftKeeper::livePath() const
{
    return DraftFolder::folderFor(m_home->programPath()) + u"/live.draft"_s;
}

std::optional<Draft> TestDraftKeeper::liveDraft() const
{
    if (!QFileInfo(livePath()).isFile())
        return std::nullopt;
    return DraftFile::parse(FileSystem::readWholeFile(livePath()));
}

void TestDraftKeeper::liveDraftWithinASecondWhileTypingGoesOn()
{
    DraftKeeper keeper(m_home->programPath());
    QVERIFY(keeper.start());
    keeper.setTitleSource([] { return u"買い物"_s; });
    QTextDocument document;
    keeper.follow(&document, {}, {}, {});
    QVERIFY(!liveDraft());

    // A key every 50 ms for three seconds: a wait restarted by each key would write nothing
    // before the typing stops.
    int typed = 0;
    QTimer keys;
    keys.setInterval(50);
    connect(&keys, &QTimer::timeout, &document, [&] {
        type(document, u"w"_s);
        if (++typed == 60)
            keys.stop();
    });
    QElapsedTimer sinceFirstKey;
    type(document, u"a"_s);
    sinceFirstKey.start();
    keys.start();

    QTRY_VERIFY_WITH_TIMEOUT(liveDraft().has_value(), 3000);
    // A second at the most, with room for a busy machine's late timer.
    QVERIFY2(sinceFirstKey.elapsed() < 1500,
             QByteArray::number(sinceFirstKey.elapsed()).constData());
    QVERIFY(keys.isActive());
    const std::optional<Draft> first = liveDraft();
    QCOMPARE(first->title, u"買い物"_s);
    QVERIFY(first->readFrom.isEmpty());
    QVERIFY(first->body.contains("aw"));

    // Still typing: the draft is written again with what came since.
    const int typedAtFirst = typed;
    QTRY_VERIFY_WITH_TIMEOUT(liveDraft() && liveDraft()->body.size() > first->body.size(), 1500);
    QVERIFY(typed > typedAtFirst);
    QVERIFY(keys.isActive());

    // Once the typing stops, the last draft holds every key.
    QTRY_VERIFY_WITH_TIMEOUT(!keys.isActive(), 5000);
    const QByteArray all = "a"_ba + QByteArray(60, 'w');
    QTRY_VERIFY_WITH_TIMEOUT(liveDraft() && liveDraft()->body.contains(all), 1500);
}

// A key typed after a load or a save, and nothing after it.
void TestDraftKeeper::oneKeyAloneGetsALiveDraft()
{
    DraftKeeper keeper(m_home->programPath());
    QVERIFY(keeper.start());
    QTextDocument document;
    keeper.follow(&document, {}, {}, {});
    type(document, u"x"_s);
    QVERIFY(keeper.hasUnsavedChanges());
    // The document reports its first change before it counts itself modified: the key alone,
    // with none after it, is still in a live draft within a second.
    QTRY_VERIFY_WITH_TIMEOUT(liveDraft().has_value(), 1500);
    QVERIFY(liveDraft()->body.contains("x"));
}

void TestDraftKeeper::undoBackToSavedLeavesNoLiveDraft()
{
    DraftKeeper keeper(m_home->programPath());
    QVERIFY(keeper.start());
    QTextDocument document;
    keeper.follow(&document, {}, {}, {});
    type(document, u"as saved"_s);
    keeper.saved(u"メモ"_s, {});
    QVERIFY(!keeper.hasUnsavedChanges());

    type(document, u" and more"_s);
    QVERIFY(keeper.hasUnsavedChanges());
    QTRY_VERIFY_WITH_TIMEOUT(liveDraft().has_value(), 1500);

    while (document.isModified() && document.isUndoAvailable())
        document.undo();
    QCOMPARE(document.toPlainText(), u"as saved"_s);
    QVERIFY(!keeper.hasUnsavedChanges());
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(livePath()), 1500);

    // Typed on, the draft holds the saved text with the new keys, not what was undone.
    type(document, u" again"_s);
    QTRY_VERIFY_WITH_TIMEOUT(liveDraft() && liveDraft()->body.contains("as saved again"), 1500);
    QVERIFY(!liveDraft()->body.contains("more"));
}

void TestDraftKeeper::saveEndsTheLiveDraft_data()
{
    QTest::addColumn<bool>("restored");
    QTest::addColumn<bool>("waitForLive");

    QTest::newRow("typed, its draft written") << false << true;
    QTest::newRow("saved before its draft was due") << false << false;
    QTest::newRow("a restored draft saved as it is") << true << true;
}

void TestDraftKeeper::saveEndsTheLiveDraft()
{
    QFETCH(bool, restored);
    QFETCH(bool, waitForLive);

    DraftKeeper keeper(m_home->programPath());
    QVERIFY(keeper.start());
    QTextDocument document;
    if (restored) {
        type(document, u"restored text"_s);
        keeper.followUnsaved(&document);
    } else {
        keeper.follow(&document, {}, {}, {});
        type(document, u"typed text"_s);
    }
    QVERIFY(keeper.hasUnsavedChanges());
    if (waitForLive)
        QTRY_VERIFY_WITH_TIMEOUT(liveDraft().has_value(), 1500);

    keeper.saved(u"メモ"_s, {});
    QVERIFY(!keeper.hasUnsavedChanges());
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(livePath()), 1500);
    // Nothing comes later either: no write was left waiting.
    QTest::qWait(2 * DraftKeeper::delayMs);
    QVERIFY(!QFileInfo::exists(livePath()));
    QVERIFY(keeper.dropped().isEmpty());

    // Typed on, the next draft is of the memo file saved.
    type(document, u" again"_s);
    QTRY_VERIFY_WITH_TIMEOUT(liveDraft().has_value(), 1500);
    QCOMPARE(liveDraft()->readFrom, u"メモ"_s);
}

void TestDraftKeeper::droppedChangesAreKeptOnce()
{
    DraftKeeper keeper(m_home->programPath());
    QVERIFY(keeper.start());
    keeper.setTitleSource([] { return u"予定"_s; });
    QTextDocument document;
    keeper.follow(&document, {}, {}, {});

    // Dropped before any live draft was due: the latest keys are in the dropped draft.
    type(document, u"lost words"_s);
    keeper.keepDroppedChanges(DropCause::Switch);
    QList<DroppedDraft> dropped = keeper.dropped();
    QCOMPARE(dropped.size(), 1);
    QCOMPARE(dropped.first().draft.cause, DropCause::Switch);
    QCOMPARE(dropped.first().draft.title, u"予定"_s);
    QVERIFY(keeper.droppedDraft(dropped.first().id).body.contains("lost words"));
    QVERIFY(!QFileInfo::exists(livePath()));

    // Asked again with nothing changed: not kept twice, and no live draft comes back.
    keeper.keepDroppedChanges(DropCause::Exit);
    QCOMPARE(keeper.dropped().size(), 1);
    QTest::qWait(2 * DraftKeeper::delayMs);
    QVERIFY(!QFileInfo::exists(livePath()));

    // Changed since, they are kept again.
    type(document, u" and found"_s);
    keeper.keepDroppedChanges(DropCause::Exit);
    dropped = keeper.dropped();
    QCOMPARE(dropped.size(), 2);
    QCOMPARE(dropped.first().draft.cause, DropCause::Exit);
    QVERIFY(keeper.droppedDraft(dropped.first().id).body.contains("lost words and found"));

    // A dropped draft opened and dropped again unedited is the one kept already; saved, it
    // leaves the dropped drafts.
    QTextDocument opened;
    type(opened, u"lost words and found"_s);
    const QString id = dropped.first().id;
    keeper.followUnsaved(&opened, {}, {}, id);
    keeper.keepDroppedChanges(DropCause::NewMemo);
    QCOMPARE(keeper.dropped().size(), 2);
    keeper.followUnsaved(&opened, {}, {}, id);
    keeper.saved(u"予定"_s, {});
    dropped = keeper.dropped();
    QCOMPARE(dropped.size(), 1);
    QVERIFY(dropped.first().id != id);
}

void TestDraftKeeper::anotherRunsFolderIsSaidOnce()
{
    DraftFolder owner(m_home->programPath());
    QVERIFY(owner.claim());

    DraftKeeper keeper(m_home->programPath());
    QSignalSpy cannot(&keeper, &DraftKeeper::cannotKeep);
    QVERIFY(!keeper.start());
    QVERIFY(!keeper.start());
    QCOMPARE(cannot.size(), 1);

    // Editing and dropping go on without touching the owner's folder.
    QTextDocument document;
    keeper.follow(&document, {}, {}, {});
    type(document, u"not kept"_s);
    QVERIFY(keeper.hasUnsavedChanges());
    keeper.keepDroppedChanges(DropCause::Switch);
    QTest::qWait(2 * DraftKeeper::delayMs);
    QVERIFY(!QFileInfo::exists(livePath()));
    QVERIFY(owner.dropped().isEmpty());
    QCOMPARE(cannot.size(), 1);
}

void TestDraftKeeper::failingWritesAreSaidOnce()
{
    DraftKeeper keeper(m_home->programPath());
    QVERIFY(keeper.start());
    QSignalSpy cannot(&keeper, &DraftKeeper::cannotKeep);
    QTextDocument document;
    keeper.follow(&document, {}, {}, {});

    // A folder at the live name: the live draft can't be written.
    QVERIFY(QDir().mkpath(livePath() + u"/x"_s));
    type(document, u"one"_s);
    QTRY_COMPARE_WITH_TIMEOUT(cannot.size(), 1, 1500);
    QVERIFY(!cannot.first().first().toString().isEmpty());

    // Writes work again, then fail again: the writer tells each time, the user hears it once.
    QVERIFY(QDir(livePath()).removeRecursively());
    type(document, u" two"_s);
    QTRY_VERIFY_WITH_TIMEOUT(liveDraft().has_value(), 1500);
    QVERIFY(QFile::remove(livePath()));
    QVERIFY(QDir().mkpath(livePath() + u"/x"_s));
    type(document, u" three"_s);
    keeper.keepDroppedChanges(DropCause::Switch);
    keeper.dropped(); // every write done
    QTest::qWait(2 * DraftKeeper::delayMs);
    QCOMPARE(cannot.size(), 1);
}

QTEST_MAIN(TestDraftKeeper)
#include "tst_draftkeeper.moc"
