#pragma once

#include <QFile>
#include <QTemporaryDir>

// A state folder and a program folder of the test's own: XDG_STATE_HOME names the state folder
// while this lives, and is what it was before afterwards.
class TemporaryStateHome
{
public:
    TemporaryStateHome()
        : m_saved(qgetenv("XDG_STATE_HOME"))
        , m_wasSet(qEnvironmentVariableIsSet("XDG_STATE_HOME"))
    {
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_state.path()));
    }
    ~TemporaryStateHome()
    {
        if (m_wasSet)
            qputenv("XDG_STATE_HOME", m_saved);
        else
            qunsetenv("XDG_STATE_HOME");
    }
    TemporaryStateHome(const TemporaryStateHome &) = delete;
    TemporaryStateHome &operator=(const TemporaryStateHome &) = delete;

    bool isValid() const { return m_state.isValid() && m_program.isValid(); }
    QString statePath() const { return m_state.path(); }
    QString programPath() const { return m_program.path(); }

private:
    QTemporaryDir m_state;
    QTemporaryDir m_program;
    QByteArray m_saved;
    bool m_wasSet;
};
