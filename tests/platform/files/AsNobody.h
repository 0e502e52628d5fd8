#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTest>

#include <cstdio>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// Permission cases need a user whom file modes bind, and the tests run as root. The test
// binary runs the current row again as the user nobody; in that child the test does only
// the step under test on the folder it was handed and reports the outcome as one line.
namespace AsNobody {

inline const char *variable()
{
    return "PENNROY_AS_NOBODY_FOLDER";
}

inline bool inChild()
{
    return qEnvironmentVariableIsSet(variable());
}
inline QString childFolder()
{
    return qEnvironmentVariable(variable());
}

inline void report(const QString &outcome)
{
    std::printf("@@%s\n", outcome.toUtf8().constData());
    std::fflush(stdout);
}

// Empty when the row can be run as nobody, else why not.
inline QString unavailable()
{
    if (::geteuid() != 0)
        return QStringLiteral("needs root to switch to the user nobody");
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        return QStringLiteral("setpriv is not installed");
    // nobody must be able to reach and run this test binary (a build below a private home
    // folder can't be).
    QString path = QCoreApplication::applicationFilePath();
    while (!path.isEmpty() && path != QStringLiteral("/")) {
        struct stat status;
        if (::stat(QFile::encodeName(path).constData(), &status) != 0
            || (status.st_mode & S_IXOTH) == 0)
            return QStringLiteral("the user nobody can't reach ") + path;
        path = path.left(path.lastIndexOf(u'/'));
    }
    return {};
}

// Makes the folder nobody's own, as the program requires of its program and memo folders.
inline bool giveFolder(const QString &path)
{
    const struct passwd *nobody = ::getpwnam("nobody");
    return nobody && ::chown(QFile::encodeName(path).constData(), nobody->pw_uid, gid_t(-1)) == 0;
}

// Runs the current row as nobody on the folder; the outcome it reported, or a null string
// with the child's output in log.
inline QString rerun(const QString &folder, QString *log)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(variable()), folder);
    child.setProcessEnvironment(environment);
    const QString row = QString::fromLatin1(QTest::currentTestFunction()) + u':'
        + QString::fromUtf8(QTest::currentDataTag());
    child.start(QStringLiteral("setpriv"),
                {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                 QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath(), row});
    child.waitForFinished(60000);
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    *log = output + QString::fromUtf8(child.readAllStandardError());
    for (const QString &line : output.split(u'\n')) {
        if (line.startsWith(QStringLiteral("@@")))
            return line.mid(2);
    }
    return {};
}

} // namespace AsNobody
