#include "platform/files/PlatformError.h"

PlatformError::PlatformError(const QString &message)
    : m_message(message)
    , m_utf8(message.toUtf8())
{
}
