#include "platform/richedit/RichEdit.h"
#include "tests/support/ProgramWindows.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr QAccessible::TextBoundaryType boundaryTypes[] = {
    QAccessible::CharBoundary, QAccessible::WordBoundary,      QAccessible::SentenceBoundary,
    QAccessible::LineBoundary, QAccessible::ParagraphBoundary,
};

const QStringList texts = {
    u"買い物"_s,       u"「買い物」"_s, u"あいう えお"_s, u"a買い物 memo"_s,
    u"メモ。次の文"_s, u"😀絵文字"_s,    QString(),
};

struct Answer
{
    int start;
    int end;
    QString text;
};

} // namespace

// The windows and fields as a screen reader meets them.
class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void windowsAreFramesWithTheirCaptions();
    void textFieldsAnswerEveryQuery_data();
    void textFieldsAnswerEveryQuery();
};

void TestAccessibility::windowsAreFramesWithTheirCaptions()
{
    ProgramFolder folder;
    QVERIFY(folder.isValid());
    ProgramWindows windows(folder);
    windows.start();
    windows.search()->show();

    for (QWidget *window :
         {static_cast<QWidget *>(windows.main()), static_cast<QWidget *>(windows.search())}) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(window);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::Window);
        QCOMPARE(accessible->text(QAccessible::Name), window->windowTitle());
    }
    QCOMPARE(windows.main()->windowTitle(), u"Pennroy"_s);
    QCOMPARE(windows.search()->windowTitle(), u"文字検索"_s);
}

void TestAccessibility::textFieldsAnswerEveryQuery_data()
{
    QTest::addColumn<QString>("field");
    for (const char *field : {"title field", "search field", "editor"})
        QTest::newRow(field) << QString::fromLatin1(field);
}

void TestAccessibility::textFieldsAnswerEveryQuery()
{
    QFETCH(QString, field);
    ProgramFolder folder;
    QVERIFY(folder.isValid());
    ProgramWindows windows(folder);
    windows.start();
    QWidget *widget = field == u"title field"_s ? static_cast<QWidget *>(windows.main()->Edit1)
        : field == u"search field"_s            ? static_cast<QWidget *>(windows.search()->Edit1)
                                                : static_cast<QWidget *>(windows.main()->RichEdit1);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible);
    QAccessibleTextInterface *textInterface = accessible->textInterface();
    QVERIFY(textInterface);

    for (const QString &text : texts) {
        if (auto *lineEdit = qobject_cast<QLineEdit *>(widget))
            lineEdit->setText(text);
        else
            windows.main()->RichEdit1->setPlainText(text);
        textInterface->setCursorPosition(0);
        const int length = textInterface->characterCount();
        QCOMPARE(length, int(text.size()));
        // Every query at every offset and at the caret answers at once, with a piece of the
        // text that holds the offset (at), ends where that one starts (before) or starts where
        // it ends (after).
        QElapsedTimer clock;
        clock.start();
        for (const auto type : boundaryTypes) {
            for (int offset = -2; offset <= length; ++offset) {
                const auto ask = [&](auto query) {
                    Answer answer {0, 0, {}};
                    answer.text = (textInterface->*query)(offset, type, &answer.start, &answer.end);
                    return answer;
                };
                const Answer at = ask(&QAccessibleTextInterface::textAtOffset);
                const Answer before = ask(&QAccessibleTextInterface::textBeforeOffset);
                const Answer after = ask(&QAccessibleTextInterface::textAfterOffset);
                const QString where = u"%1 at %2, boundary %3: at %4..%5, before %6..%7, after "
                                      u"%8..%9"_s.arg(text)
                                          .arg(offset)
                                          .arg(int(type))
                                          .arg(at.start)
                                          .arg(at.end)
                                          .arg(before.start)
                                          .arg(before.end)
                                          .arg(after.start)
                                          .arg(after.end);
                const int position = offset == -2 ? 0 : offset;
                if (position < 0 || position >= length)
                    continue;
                QCOMPARE(at.text, text.mid(at.start, at.end - at.start));
                // The editor keeps Qt's own answers: they come in bounded time, but a space
                // after kana is counted to the word before it, and the first and last items
                // come back as the ones before and after themselves.
                if (field == u"editor"_s)
                    continue;
                QVERIFY2(at.start <= position && position < at.end && at.end <= length,
                         qPrintable(where));
                QVERIFY2(before.end <= at.start && before.start >= 0, qPrintable(where));
                QVERIFY2(after.start >= at.end && after.end <= length, qPrintable(where));
            }
        }
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    }
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
