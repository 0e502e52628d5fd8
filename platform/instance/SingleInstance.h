#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

// One running program per program folder and user. The first program listens on a local
// socket in the user's private runtime folder, named after the user and the program folder;
// a later start for the same folder finds it, asks it to come to the front and ends.
//
// Only the same user gets through: the folder is the user's own (mode 0700), the socket is
// 0600, and both sides check the other's credentials. A name that something else holds (a
// file or socket of another user, a socket that doesn't answer as this program does) is
// neither trusted nor removed: the program then runs without the guard.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Outcome {
        Listening, // no program runs for this folder: this one now answers later starts
        AlreadyRunning, // the running program was asked to come to the front
        Unguarded, // no private place or free name: this program runs without the guard
    };

    explicit SingleInstance(const QString &programFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // activationToken: one line of printable ASCII the running program is handed (the
    // start's activation token); anything else is sent as an empty line.
    Outcome start(const QByteArray &activationToken = {});

    // XDG_RUNTIME_DIR when it is a folder of the user's own with mode 0700, else the folder
    // pennroy in the user's cache folder (XDG_CACHE_HOME, else ~/.cache of the user's home as
    // the system names it), made 0700 when missing; empty when neither is such a folder.
    static QString runtimeFolder();
    // The socket's path for the program folder: pennroy-<uid>-<hash of the folder's
    // canonical path> in the runtime folder; empty when there is no runtime folder.
    static QString socketPath(const QString &programFolder);

    // What a start sends, followed by a line with its activation token, and what the running
    // program answers.
    static QByteArray request();
    static QByteArray reply();

signals:
    // A later start for this folder asked for the window, with the token it was started with.
    void activationRequested(const QByteArray &activationToken);

private:
    enum class Answer { Activated, Stale, Untrusted };

    Answer askRunningProgram(const QString &path, const QByteArray &activationToken);
    bool listen(const QString &path);
    void acceptConnection();
    void readRequest(QLocalSocket *connection);

    QString m_programFolder;
    QLocalServer *m_server = nullptr;
};
