#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The one failure the platform layer raises: a file that cannot be opened, created, read
// or written. It carries the message the error box shows; the handler guard catches it.
class PlatformError : public std::exception
{
public:
    explicit PlatformError(const QString &message);

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
