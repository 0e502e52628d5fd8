/*
 * Checks StorageLocations::userDataFolder against XDG_DATA_HOME with HOME pinned to /home/u. The
 * data slot gives the variable's value, or "-" for unset. The test slot sets the environment,
 * compares the result, and restores both variables afterwards.
 */
#include "store/StorageLocations.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestStorageLocations : public QObject
{
    Q_OBJECT

private slots:
    void userDataFolder_data();
    void userDataFolder();
};

void TestStorageLocations::userDataFolder_data()
{
    QTest::addColumn<QByteArray>("dataHome"); // "-" leaves XDG_DATA_HOME unset
    QTest::addColumn<QString>("expected");

    QTest::newRow("unset") << QByteArray("-") << u"/home/u/.local/share/pennroy"_s;
    // An empty XDG_DATA_HOME falls back to the HOME-based default, the same as an unset one.
    QTest::newRow("empty") << QByteArray() << u"/home/u/.local/share/pennroy"_s;
    QTest::newRow("absolute") << QByteArray("/data/user") << u"/data/user/pennroy"_s;
    // A relative folder would move with the working folder; the default stands instead.
    QTest::newRow("relative") << QByteArray("data") << u"/home/u/.local/share/pennroy"_s;
}

// The folder ./run installs into as well: ${XDG_DATA_HOME:-$HOME/.local/share}/pennroy.
void TestStorageLocations::userDataFolder()
{
    QFETCH(QByteArray, dataHome);
    QFETCH(QString, expected);
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    // This flag is recorded separately because qgetenv returns an empty array both when the
    // variable is unset and when it is empty. The guard needs it to know whether to restore or
    // unset the variable.
    const bool hadData = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    // The scope guard also runs when a failing QCOMPARE returns early, so one row's environment
    // never leaks into the next.
    auto restore = qScopeGuard([&] {
        qputenv("HOME", oldHome);
        if (hadData)
            qputenv("XDG_DATA_HOME", oldData);
        else
            qunsetenv("XDG_DATA_HOME");
    });
    qputenv("HOME", "/home/u");
    if (dataHome == "-")
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", dataHome);

    QCOMPARE(StorageLocations::userDataFolder(), expected);
}

QTEST_GUILESS_MAIN(TestStorageLocations)
#include "tst_storagelocations.moc"
