#include "platform/files/FileSystem.h"
#include "platform/files/UserFolders.h"

#include <QCryptographicHash>
#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestUserFolders : public QObject
{
    Q_OBJECT

private slots:
    void folders_data();
    void folders();
    void programFolderKey();
};

void TestUserFolders::folders_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("value"); // "-" leaves the variable unset
    // ~ is the home the user database names, $ the one HOME names
    QTest::addColumn<QString>("expected");

    const struct
    {
        const char *variable;
        QString belowHome;
    } kinds[] = {{"XDG_DATA_HOME", u"$/.local/share"_s},
                 {"XDG_STATE_HOME", u"~/.local/state"_s},
                 {"XDG_CACHE_HOME", u"~/.cache"_s}};
    for (const auto &kind : kinds) {
        const QByteArray name(kind.variable);
        QTest::addRow("%s unset", kind.variable) << name << "-"_ba << kind.belowHome;
        QTest::addRow("%s empty", kind.variable) << name << QByteArray() << kind.belowHome;
        QTest::addRow("%s absolute", kind.variable)
            << name << "/elsewhere/x"_ba << u"/elsewhere/x"_s;
        // A relative folder would move with the working folder.
        QTest::addRow("%s relative", kind.variable) << name << "x/y"_ba << kind.belowHome;
    }
}

// Each folder from its own variable alone. The program's own folders never from HOME, which su
// may leave pointing at another user's home; the memos' data folder from HOME, where ./run
// installs.
void TestUserFolders::folders()
{
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, value);
    QFETCH(QString, expected);
    const QString home = FileSystem::userHomeFolder();
    QVERIFY(!home.isEmpty());
    expected.replace(u'~', home).replace(u'$', u"/home/someone-else"_s);

    const QList<QByteArray> names {"HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"};
    QList<std::optional<QByteArray>> saved;
    for (const QByteArray &name : names)
        saved.append(qEnvironmentVariableIsSet(name.constData())
                         ? std::optional(qgetenv(name.constData()))
                         : std::nullopt);
    const auto restore = qScopeGuard([&] {
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (saved[i])
                qputenv(names[i].constData(), *saved[i]);
            else
                qunsetenv(names[i].constData());
        }
    });
    qputenv("HOME", "/home/someone-else");
    // The other folders' variables point away, to show each reads its own.
    for (const QByteArray &name : names.mid(1))
        qputenv(name.constData(), "/not/" + name);
    if (value == "-")
        qunsetenv(variable.constData());
    else
        qputenv(variable.constData(), value);

    const QString actual = variable == "XDG_DATA_HOME" ? UserFolders::dataHome()
        : variable == "XDG_STATE_HOME"                 ? UserFolders::stateHome()
                                                       : UserFolders::cacheHome();
    QCOMPARE(actual, expected);
}

// The key names folders the program made in earlier runs (the drafts, the single-instance
// socket): it must stay what it was.
void TestUserFolders::programFolderKey()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString canonical = QDir(dir.path()).canonicalPath();
    const QString key = UserFolders::programFolderKey(dir.path());
    QCOMPARE(key,
             QString::fromLatin1(
                 QCryptographicHash::hash(QFile::encodeName(canonical), QCryptographicHash::Sha256)
                     .toHex()
                     .left(32)));
    QCOMPARE(UserFolders::programFolderKey(dir.path() + u"/./"_s), key);
    QVERIFY(QDir(dir.path()).mkdir(u"sub"_s));
    QCOMPARE(UserFolders::programFolderKey(dir.path() + u"/sub/.."_s), key);
    QVERIFY(UserFolders::programFolderKey(dir.path() + u"/sub"_s) != key);
    // A folder that doesn't exist yet is named by its absolute path.
    QCOMPARE(
        UserFolders::programFolderKey(u"/no/such/folder"_s),
        QString::fromLatin1(QCryptographicHash::hash("/no/such/folder", QCryptographicHash::Sha256)
                                .toHex()
                                .left(32)));
}

QTEST_GUILESS_MAIN(TestUserFolders)
#include "tst_userfolders.moc"
