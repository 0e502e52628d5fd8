/*
 * Checks that ActivationToken::fromEnvironment packs XDG_ACTIVATION_TOKEN and DESKTOP_STARTUP_ID
 * into one token and that ActivationToken::field reads each value back by name. Each row sets or
 * unsets the two variables and builds the token. It then expects given wayland and x11 fields, no
 * newline in the token, and both variables still set or unset as before.
 */
#include "platform/widgets/ActivationToken.h"

#include <QTest>

class TestActivationToken : public QObject
{
    Q_OBJECT

private slots:
    void fromEnvironment_data();
    void fromEnvironment();
};

void TestActivationToken::fromEnvironment_data()
{
    QTest::addColumn<QByteArray>("wayland"); // "-" leaves the variable unset
    QTest::addColumn<QByteArray>("x11");
    QTest::addColumn<QByteArray>("waylandField");
    QTest::addColumn<QByteArray>("x11Field");

    // Holds only characters that can travel inside a field, so it comes through unchanged.
    const QByteArray id = "host-1234-0-pennroy_TIME5678";
    QTest::newRow("none") << QByteArray("-") << QByteArray("-") << QByteArray() << QByteArray();
    QTest::newRow("wayland") << QByteArray("a1_b") << QByteArray("-") << QByteArray("a1_b")
                             << QByteArray();
    QTest::newRow("x11") << QByteArray("-") << id << QByteArray() << id;
    QTest::newRow("both") << QByteArray("a1_b") << id << QByteArray("a1_b") << id;
    // Variables that are set but empty give empty fields, the same as unset ones.
    QTest::newRow("empty values") << QByteArray() << QByteArray() << QByteArray() << QByteArray();
    // A value that could not travel as one field of the line is left out, not cut.
    QTest::newRow("a space") << QByteArray("a b") << id << QByteArray() << id;
    QTest::newRow("not ASCII") << QByteArray("\xc3\xa9") << QByteArray("-") << QByteArray()
                               << QByteArray();
    // 512 bytes is kept and 513 is left out, so 512 is the longest value accepted.
    QTest::newRow("too long") << QByteArray(513, 'a') << QByteArray(512, 'b') << QByteArray()
                              << QByteArray(512, 'b');
}

// What a second start reads is what the running program finds in the line; the first
// start's own environment is left for Qt.
void TestActivationToken::fromEnvironment()
{
    QFETCH(QByteArray, wayland);
    QFETCH(QByteArray, x11);
    QFETCH(QByteArray, waylandField);
    QFETCH(QByteArray, x11Field);
    // "-" stands for an unset variable, because an empty array is its own case: set but empty.
    auto set = [](const char *name, const QByteArray &value) {
        if (value == "-")
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    set("XDG_ACTIVATION_TOKEN", wayland);
    set("DESKTOP_STARTUP_ID", x11);
    // Unsets both variables when the slot ends, also when a failed QCOMPARE returns early, so no
    // row leaks into the next.
    auto clear = qScopeGuard([] {
        qunsetenv("XDG_ACTIVATION_TOKEN");
        qunsetenv("DESKTOP_STARTUP_ID");
    });

    const QByteArray token = ActivationToken::fromEnvironment();
    QVERIFY(!token.contains('\n'));
    QCOMPARE(ActivationToken::field(token, "wayland"), waylandField);
    QCOMPARE(ActivationToken::field(token, "x11"), x11Field);
    // fromEnvironment must not unset the variables it reads.
    QCOMPARE(qEnvironmentVariableIsSet("DESKTOP_STARTUP_ID"), x11 != "-");
    QCOMPARE(qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN"), wayland != "-");
}

QTEST_GUILESS_MAIN(TestActivationToken)
#include "tst_activationtoken.moc"
