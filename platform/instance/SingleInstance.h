#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

// One running program per program folder and user. The first program listens on a local
// socket in the user's private runtime folder, named after the user and the program folder;
// a later start for the same folder finds it, asks it to come to the front and ends.
//
// Only the same user gets through: the folder is the user's own (mode 0700, and no one else
// can write a folder above it), the socket is 0600, and both sides check the other's
// credentials. A name that something else holds (a file or socket of another user, a socket
// that doesn't answer as this program does) is neither trusted nor removed: the program then
// runs without the guard, and problem() says why.
//
// The folder is held open for the guard's life and the socket reached through that handle,
// by a name of a fixed, short length: a local socket's path holds at most 107 bytes, and the
// folder's own path may be longer.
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

    // Why start() gave Outcome::Unguarded, for the log; empty otherwise.
    QString problem() const { return m_problem; }

    // XDG_RUNTIME_DIR when it is a private folder (PrivateFolder), else the folder pennroy in
    // the user's cache folder (XDG_CACHE_HOME, else ~/.cache of the user's home as the system
    // names it), made 0700 with whichever of its parents are missing; empty when neither is
    // such a folder.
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

    Outcome unguarded(const QString &problem);
    Answer askRunningProgram(const QByteArray &activationToken);
    bool listen();
    void acceptConnection();
    void readRequest(QLocalSocket *connection);

    QString m_programFolder;
    QString m_problem;
    // The runtime folder, open while the program runs, and the socket's name in it.
    int m_folderFd = -1;
    QByteArray m_name;
    // What binds and connects reach the socket by: the name through the folder's handle.
    QString m_address;
    QLocalServer *m_server = nullptr;
};
